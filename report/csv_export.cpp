// CSV export of the charge-distribution summary for spreadsheets.
#include "report/csv_export.hpp"

#include <locale>
#include <stdexcept>

#include "model/text_helpers.hpp"
#include "report/report_file.hpp"
#include "report/results.hpp"

namespace quarzel {

// Example: a decimal comma "," gives ";" as field separator, and "." gives ",". Any other decimal
// separator also gives ";".
std::string CsvSeparator(std::string_view decimalSeparator) { return decimalSeparator == "." ? "," : ";"; }

// The std::locale is built locally and only queried, so the global locale is left alone. An empty
// name selects the environment's preferred locale.
std::string LocaleDecimalSeparator(const std::string& localeName) {
    try {
        const std::locale loc(localeName.c_str());
        return std::string(1, std::use_facet<std::numpunct<char>>(loc).decimal_point());
    } catch (const std::runtime_error&) {
        // The std::locale constructor throws std::runtime_error for a name it cannot resolve.
        return ".";  // unknown or unavailable locale name
    }
}

std::string CsvRepeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Case 0 writes one global radius, plus a hydrogen row only when the model uses a hydrogen limit.
// Case 1 writes one row per filled bond type. Case 2 writes the caller's row. Any other option
// writes no threshold row, but the two flag rows below can still follow.
void AppendCsvThresholdRows(const Model& m, const std::string& s, const std::string& perCentreRow,
                            std::vector<std::string>& t) {
    const Settings& set = CalculationSettings(m);
    switch (set.ThresOption) {
        case 0:
            t.push_back("Coordination radius threshold: " + CsvRepeat(s, 3) + F4(set.MaxR));
            if (m.IsHydrogen) t.push_back("Hydrogen coordination radius threshold:  " + F3(set.MaxH));
            break;
        case 1:
            t.push_back("Coordination radius thresholds:");
            for (int z = 1; z <= kMaxBondTypes; ++z) {
                const auto& row = set.MaxBondLengths[z];
                // Rows whose first column is empty are skipped, so gaps in the table do not
                // produce empty CSV rows; columns 1 to 3 are joined by the separator.
                if (!row[1].empty()) t.push_back(row[1] + s + row[2] + s + row[3]);
            }
            break;
        case 2: t.push_back(perCentreRow); break;
        default: break;
    }
    if (set.NearestLimit) t.push_back("Coordination limited by the distance to the nearest central atom.");
    if (set.ExZeroW) t.push_back("Zero-weight bonds excluded from coordination.");
}

namespace {

std::string Rep(const std::string& s, int n) { return CsvRepeat(s, n); }

std::string Beta(const TAtoms& r) { return r.HasBVS ? F3(r.BVS) : "  -  "; }

// at() throws std::out_of_range instead of reading past the records when i exceeds the side's
// size.
const TAtoms& Rec(const Records& side, int i) { return side.at(static_cast<std::size_t>(i)); }

}  // namespace

std::string CsvText(const std::string& text, const std::string& sep) {
    // Only the first character decides whether the text counts as a formula; a "-" or "=" later in
    // the text is harmless.
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    if (!formula && text.find(sep) == std::string::npos && text.find_first_of("\"\r\n") == std::string::npos)
        return text;
    // Example with separator ",": the label -O1 becomes "'-O1" inside quotes, and a"b becomes
    // "a""b" with its inner quote doubled.
    std::string q = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

std::vector<std::string> BuildCSV(const Model& m, int ca, std::string_view decimalSeparator) {
    const std::string s = CsvSeparator(decimalSeparator);
    // Nine separators give ten empty fields, one more than the nine-column header below.
    const std::string E = Rep(s, 9);  // empty row, also used as a trailer
    std::vector<std::string> t;

    t.push_back(CsvText("Input file: " + m.Title + ".cif", s) + E);
    t.push_back(E);
    t.push_back("Relative charge error:" + Rep(s, 3) + F3(m.EV) + "%");
    AppendCsvThresholdRows(m, s, "Coordination built on polyhedron specific thresholds:", t);
    t.push_back(E);

    // Side 1 holds the cations and side 2 the anions, so the centred list and the list of their
    // counterparts swap with the view.
    const bool cat = ca == 1;
    const int centres = cat ? 1 : 2;
    const int others = cat ? 2 : 1;

    t.push_back(std::string(cat ? "Cation" : "Anion") + s + "CN" + s + "ECoN" + s + "EDEV" + s +
                (cat ? "qX" : "qA") + s + (cat ? "QX" : "QA") + s + (cat ? "qX/QX" : "qA/QA") + s + "MAPDL" + s +
                "BVS");
    t.push_back(E);
    for (int i = 1; i <= m.Length(centres); ++i) {
        const TAtoms& r = Rec(m.Side(centres), i);
        // QX is written negated; the ratio column gets "0.000" from RatioText for the case it
        // treats as a placeholder.
        t.push_back(CsvText(r.Atomlabel, s) + s + std::to_string(r.Coor) + s + F3(r.ECoN) + s + F3(r.EDEV) + s +
                    F3(r.effcharge) + s + F3(-r.QX) + s + RatioText("0.000", -r.effcharge, r.QX) + s +
                    F3(r.MAPDLig) + s + Beta(r));
    }
    if (!cat) t.push_back(E);
    const double devQ = cat ? m.DevQXCC : m.DevQAAC;
    const double devB = cat ? m.devBVSC : m.devBVSA;
    // Four leading separators put "MAPD:" in field 5, the charge deviation in field 6 under QX/QA,
    // and after three more separators the BVS deviation in field 9 under BVS.
    t.push_back(Rep(s, 4) + "MAPD:" + s + F2(devQ) + "%" + Rep(s, 3) + (m.NoBVS ? std::string("n/a ") : F2(devB) + "%"));
    t.push_back(E);

    t.push_back(std::string(cat ? "Anion" : "Cation") + s + (cat ? "qA" : "qX") + s + (cat ? "QA" : "QX") + s +
                (cat ? "qA/QA" : "qX/QX") + s + "BVS");
    t.push_back(E);
    for (int i = 1; i <= m.Length(others); ++i) {
        const TAtoms& r = Rec(m.Side(others), i);
        t.push_back(CsvText(r.Atomlabel, s) + s + F3(r.effcharge) + s + F3(-r.QA) + s + RatioText("0.000", -r.effcharge, r.QA) +
                    s + Beta(r));
    }
    if (!cat) t.push_back(E);
    const double devQ2 = cat ? m.DevQACC : m.DevQXAC;
    const double devB2 = cat ? m.devBVSA : m.devBVSC;
    // In the five-column second table "MAPD:" lands in field 2, the charge deviation in field 3
    // under QA/QX, and the BVS deviation in field 5 under BVS.
    t.push_back(s + "MAPD:" + s + F2(devQ2) + "%" + Rep(s, 2) + (m.NoBVS ? std::string("n/a") : F2(devB2) + "%"));
    t.push_back(E);
    // The GII label sits in field 2 and its value in field 5. The anion-centred row adds trailing
    // separators and puts the unit in a field of its own.
    if (cat)
        t.push_back(s + (m.NoBVS ? "Global instability Index:" + Rep(s, 3) + "n/a"
                                 : "Global Instability Index:" + Rep(s, 3) + F2(m.GII) + " v.u."));
    else
        t.push_back(s + (m.NoBVS ? "Global instability Index:" + Rep(s, 3) + "n/a" + Rep(s, 3)
                                 : "Global Instability Index:" + Rep(s, 3) + F2(m.GII) + s + "v.u." + Rep(s, 3)));
    return t;
}

bool SaveCSV(const Model& m, int ca, const std::string& FN, std::string_view decimalSeparator, MessageSink& sink) {
    return WriteTextLines(FN, BuildCSV(m, ca, decimalSeparator), sink);
}

}  // namespace quarzel
