// The --table summary across files: one row per input file, as CSV or JSON Lines.
#include "cli/summary_table.hpp"

#include <nlohmann/json.hpp>

#include "cli/text_files.hpp"
#include "model/text_helpers.hpp"

namespace quarzel::cli {

namespace {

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

std::vector<std::string> TableCsvLines(const std::vector<TableRow>& rows, const std::string& sep) {
    std::vector<std::string> lines;
    std::string head;
    for (const auto& c : TableColumns()) head += (head.empty() ? "" : sep) + Quote(c, sep);
    lines.push_back(head);
    for (const TableRow& r : rows) {
        std::vector<std::string> f = {r.file, r.ok ? "ok" : "error", r.message, r.formula, Int(r.sites),
                                      Int(r.iterations), Num(r.mapdCations), Num(r.mapdAnions),
                                      Num(r.mapdBVSCations), Num(r.mapdBVSAnions), Num(r.gii),
                                      Num(r.chargeError), r.bvSource, OxidationText(r)};
        std::string line;
        for (std::size_t i = 0; i < f.size(); ++i) line += (i ? sep : "") + Quote(f[i], sep);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TableJsonLines(const std::vector<TableRow>& rows) {
    std::vector<std::string> lines;
    for (const TableRow& r : rows) {
        nlohmann::ordered_json j;
        j["file"] = r.file;
        j["status"] = r.ok ? "ok" : "error";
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
            ox.push_back({{"label", o.label}, {"element", o.element}, {"state", o.state}, {"source", o.source}});
        j["oxidation_states"] = ox;
        lines.push_back(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return lines;
}

std::string WriteTable(const std::string& path, const std::vector<TableRow>& rows, const std::string& sep) {
    bool jsonl = path.size() >= 6 && path.compare(path.size() - 6, 6, ".jsonl") == 0;
    if (!jsonl && path.size() >= 6) {
        std::string ext = path.substr(path.size() - 6);
        for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        jsonl = ext == ".jsonl";
    }
    if (jsonl) return WriteBytes(path, JoinLf(TableJsonLines(rows)));
    return WriteBytes(path, BomCrlf(TableCsvLines(rows, sep)));
}

}  // namespace quarzel::cli
