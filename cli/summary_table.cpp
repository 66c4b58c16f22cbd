// The --table summary across files: one row per input file, as CSV or JSON Lines.
#include "cli/summary_table.hpp"

#include <nlohmann/json.hpp>

#include "report/json_export.hpp"
#include "input/cif_reader.hpp"
#include "model/text_helpers.hpp"
#include "report/csv_export.hpp"

namespace quarzel::cli {

namespace {

// Returns the field unchanged unless it holds sep, a double quote, LF or CR; otherwise wraps it in
// quotes and doubles each inner quote, so a"b with sep "," becomes "a""b".
std::string Quote(const std::string& field, const std::string& sep) {
    if (field.find(sep) == std::string::npos && field.find('"') == std::string::npos &&
        field.find('\n') == std::string::npos && field.find('\r') == std::string::npos)
        return field;
    std::string q = "\"";
    for (char c : field) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

std::string Status(const TableRow& r) {
    // Skipped wins over every other flag, and "not run" applies only when ok is false: a row with
    // skipped and ok both true reads "skipped".
    return r.skipped ? "skipped" : r.ok ? "ok" : (r.notRun ? "not run" : "error");
}

bool IsJsonl(const std::string& path) {
    // Only the last six characters are compared, after ASCII lowercasing, so "OUT.JSONL" counts
    // and any path shorter than six characters never does.
    std::string ext = path.size() >= 6 ? path.substr(path.size() - 6) : "";
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".jsonl";
}

std::string CsvHead(const std::string& sep) {
    std::string head;
    // Titles are quoted like any field and joined by sep, with no separator before the first.
    for (const auto& c : TableColumns()) head += (head.empty() ? "" : sep) + Quote(c, sep);
    return head;
}

// An absent value becomes an empty cell here and a JSON null in JInt and JNum.
std::string Num(const std::optional<double>& v) { return v ? xFloatToStr(*v) : ""; }
std::string Int(const std::optional<int>& v) { return v ? std::to_string(*v) : ""; }

nlohmann::json JNum(const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
nlohmann::json JInt(const std::optional<int>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }

// "Fe1 3 assigned; O1 -2 file": each site row's state and its source.
std::string OxidationText(const TableRow& r) {
    std::string s;
    for (const TableRow::Oxidation& o : r.oxidation)
        s += (s.empty() ? "" : "; ") + o.label + " " + xFloatToStr(o.state) + " " + o.source;
    return s;
}

}  // namespace

std::vector<std::string> TableColumns() {
    return {"File", "Status", "Message", "Formula", "Sites", "Iterations", "MAPD QX cations (%)",
            "MAPD QA anions (%)", "MAPD BVS cations (%)", "MAPD BVS anions (%)", "GII (v.u.)",
            "Charge error (%)", "Bond-valence source", "Oxidation states"};
}

std::string CsvTextCell(const std::string& text, const std::string& sep) {
    return CsvText(EscapeControlChars(text), sep);
}

namespace {

std::string CsvLine(const TableRow& r, const std::string& sep) {
    // These eight values must stay in the order of TableColumns' fifth to twelfth titles. They go
    // through Quote only, not CsvTextCell, since they hold no free text.
    const std::string numbers[] = {Int(r.sites), Int(r.iterations), Num(r.mapdCations), Num(r.mapdAnions),
                                   Num(r.mapdBVSCations), Num(r.mapdBVSAnions), Num(r.gii), Num(r.chargeError)};
    std::string line = CsvTextCell(r.file, sep) + sep + Status(r) + sep + CsvTextCell(r.message, sep) + sep +
                       CsvTextCell(r.formula, sep);
    for (const std::string& n : numbers) line += sep + Quote(n, sep);
    return line + sep + CsvTextCell(r.bvSource, sep) + sep + CsvTextCell(OxidationText(r), sep);
}

std::string JsonLine(const TableRow& r) {
    // Ordered JSON keeps insertion order, so each line lists its keys in the order assigned below.
    nlohmann::ordered_json j;
    j["file"] = r.file;
    j["status"] = Status(r);
    j["message"] = r.message;
    j["formula"] = r.formula;
    j["sites"] = JInt(r.sites);
    j["iterations"] = JInt(r.iterations);
    j["mapd_cations"] = JNum(r.mapdCations);
    j["mapd_anions"] = JNum(r.mapdAnions);
    j["mapd_bvs_cations"] = JNum(r.mapdBVSCations);
    j["mapd_bvs_anions"] = JNum(r.mapdBVSAnions);
    j["gii"] = JNum(r.gii);
    j["charge_error"] = JNum(r.chargeError);
    j["bv_source"] = r.bvSource;
    nlohmann::ordered_json ox = nlohmann::ordered_json::array();
    for (const TableRow::Oxidation& o : r.oxidation)
        ox.push_back(OxidationJson(o.label, o.element, o.state, o.source));
    j["oxidation_states"] = ox;
    // An indent of -1 keeps the object on one line, and the replace handler substitutes invalid
    // UTF-8 in the text fields instead of throwing.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::vector<std::string> TableCsvLines(const std::vector<TableRow>& rows, const std::string& sep) {
    std::vector<std::string> lines = {CsvHead(sep)};
    for (const TableRow& r : rows) lines.push_back(CsvLine(r, sep));
    return lines;
}

std::vector<std::string> TableJsonLines(const std::vector<TableRow>& rows) {
    std::vector<std::string> lines;
    for (const TableRow& r : rows) lines.push_back(JsonLine(r));
    return lines;
}

bool TableWriter::Open(const std::string& path, const std::string& sep) {
    jsonl_ = IsJsonl(path);
    sep_ = sep;
    // The mode is fixed here from the path's extension and used by every later Add. CSV output
    // gets a three-byte prefix and the header at once; JSON Lines output has no header.
    return file_.Open(path) && (jsonl_ || file_.Append("\xEF\xBB\xBF" + CsvHead(sep) + "\r\n"));
}

bool TableWriter::Add(const TableRow& row) {
    // CSV rows end in CRLF like the header, and JSON rows end in LF. Open must have succeeded
    // first.
    return file_.Append(jsonl_ ? JsonLine(row) + "\n" : CsvLine(row, sep_) + "\r\n");
}

// Until Commit, the added rows exist only in the temporary file; the target is replaced only here.
bool TableWriter::Finish() { return file_.Commit(); }

}  // namespace quarzel::cli
