// The site table: loading its rows into the atom records and building the shown copy.
#include "input/site_table.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/text_helpers.hpp"

namespace quarzel {

// Turns the rows of m.SiteTable into atom records and into aligned text for display. The table is
// 1-based: the asymmetric-unit rows (AClength, then AAlength) come first, then the generated rows
// (GACLength, then GAALength). A row whose charge cell holds '-' is an anion and goes to m.AA; any
// other row goes to m.AC. LoadRecords must run before LoadGeneratedRecords, because generated
// records are stored after the asymmetric ones on each side, and LoadRecords may clear all records
// first. ShownSiteTable formats coordinates to Decimals(m) places, and ShownSiteTableLines pads
// its nine columns to common widths.
const std::array<const char*, 12> kSiteColumnTitles = {
    "No.", "Label", "Site population", "Oxidation nr.", "Multiplicity", "X", "Y", "Z",
    "Occupancy", "Ro", "", "Symbol"};

SiteRow SiteTableHeader() {
    SiteRow row;
    for (int i = 0; i < 12; ++i) row[static_cast<std::size_t>(i)] = kSiteColumnTitles[static_cast<std::size_t>(i)];
    return row;
}

// Any '-' in the charge cell marks an anion, so "2-" is an anion and "3+" or an empty cell is not.
bool IsAnionRow(const SiteRow& row) { return row[kColCharge].find('-') != std::string::npos; }

namespace {

// An empty cell gives 0. Otherwise the whole cell must be an integer, so "4 ", "+4" or "4a" throws
// ConversionError.
int MultiplicityOf(const std::string& cell) {
    if (cell.empty()) return 0;
    int k = 0;
    auto [p, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), k);
    if (ec != std::errc() || p != cell.data() + cell.size()) {
        throw ConversionError("multiplicity is not an integer: " + cell);
    }
    return k;
}

// The fields common to asymmetric-unit and generated records.
void LoadCommon(const Model& m, const SiteRow& row, TAtoms& r) {
    r.Atomlabel = row[kColLabel];
    r.symbol = row[kColPopulation];
    r.Multiplicity = MultiplicityOf(row[kColMultiplicity]);
    r.X = xStrToFloat(row[kColX]);
    r.Y = xStrToFloat(row[kColY]);
    r.Z = xStrToFloat(row[kColZ]);
    r.occupancy = xStrToFloat(row[kColOccupancy]);
    r.RoString = row[kColRo];
    // Cartesian coordinates come from the fractional ones through rows and columns 1 to 3 of m.TM.
    r.CX = m.TM[1][1] * r.X + m.TM[1][2] * r.Y + m.TM[1][3] * r.Z;
    r.CY = m.TM[2][1] * r.X + m.TM[2][2] * r.Y + m.TM[2][3] * r.Z;
    r.CZ = m.TM[3][1] * r.X + m.TM[3][2] * r.Y + m.TM[3][3] * r.Z;
}

void LoadAsymmetric(Model& m, SiteRow& row, TAtoms& r) {
    LoadCommon(m, row, r);
    r.effcharge = xStrToFloat(GetCharge(row[kColCharge], m.Sgn, m.Charge));
    r.SymOp = "x,y,z";
    // The ordered symbol is written back into the row, so the table and the record hold the same
    // text.
    row[kColSymbol] = OrderSymbols(row[kColSymbol], '-');
    r.AtomSymbol = row[kColSymbol];
}

void LoadGenerated(Model& m, const SiteRow& row, TAtoms& r) {
    LoadCommon(m, row, r);
    // A generated row's charge cell already holds a number, and the row carries its own operator.
    // Asymmetric records instead get the identity "x,y,z".
    r.effcharge = xStrToFloat(row[kColCharge]);
    r.SymOp = row[kColSymOp];
    r.AtomSymbol = row[kColSymbol];
}

// Record i of a side (1-based); the side grows to hold it.
TAtoms& Record(Records& side, int i) {
    // Index 0 is refused, and reserveRecords grows the side so that index i exists.
    if (i < 1) throw std::out_of_range("atom record index out of range");
    side.reserveRecords(i);
    return side[static_cast<std::size_t>(i)];
}

SiteRow& Row(Model& m, int i) { return m.SiteTable.at(static_cast<std::size_t>(i)); }

std::string RightAlign(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string LeftAlign(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

}  // namespace

void LoadRecords(Model& m) {
    if (m.AClength != 0) AtomRecordClear(m);
    // Cations are rows 1..AClength and anions are the next AAlength rows. A row whose charge does
    // not match its block is skipped, and its record stays as it was.
    for (int i = 1; i <= m.AClength; ++i) {
        SiteRow& row = Row(m, i);
        if (!IsAnionRow(row)) LoadAsymmetric(m, row, Record(m.AC, i));
    }
    for (int i = 1; i <= m.AAlength; ++i) {
        SiteRow& row = Row(m, m.AClength + i);
        if (IsAnionRow(row)) LoadAsymmetric(m, row, Record(m.AA, i));
    }
}

void LoadGeneratedRecords(Model& m) {
    // Example: with AClength=3, AAlength=2 and GACLength=4, generated cations are rows 6..9 and go
    // to AC[4..7]. Generated anions start at row 10 and go to AA[3..].
    const int g0 = m.AClength + m.AAlength;
    for (int i = 1; i <= m.GACLength; ++i) {
        const SiteRow& row = Row(m, g0 + i);
        if (!IsAnionRow(row)) LoadGenerated(m, row, Record(m.AC, m.AClength + i));
    }
    for (int i = 1; i <= m.GAALength; ++i) {
        const SiteRow& row = Row(m, g0 + m.GACLength + i);
        if (IsAnionRow(row)) LoadGenerated(m, row, Record(m.AA, m.AAlength + i));
    }
}

std::string CoordPattern(int nd) {
    // A pattern is empty when nd is below 1, and then coordinates are written by xFloatToStr.
    if (nd < 1) return "";
    if (nd <= 7) {
        std::string pattern;
        DecForm(nd, pattern);
        return pattern;
    }
    // Beyond the seven-decimal patterns keep the file's digits, within what a double holds.
    constexpr int kMaxCoordDecimals = 15;
    // Example: nd=9 gives "0.000000000", while nd=20 is capped at 15 zeros.
    return "0." + std::string(static_cast<std::size_t>(std::min(nd, kMaxCoordDecimals)), '0');
}

std::vector<ShownSiteRow> ShownSiteTable(const Model& m) {
    const int nd = Decimals(m);
    const std::string pattern = CoordPattern(nd);
    // Generated rows hold exact coordinates; they are shown as they always were: rounded to one
    // decimal more than the input (a value that rounds to 1 is 0), then to the shown decimals.
    const std::string generatedPattern =
        "0." + std::string(static_cast<std::size_t>(std::clamp(nd, 1, 7) + 1), '0');
    // Example: nd=4 gives "0.00000". A generated 0.999996 then formats equal to one, so it is
    // shown as 0 instead of 1.
    const std::string one = FF(generatedPattern, 1.0);
    auto coord = [&](const std::string& cell, bool generated) {
        try {
            double v = xStrToFloat(cell);
            if (generated) {
                const std::string t = FF(generatedPattern, v);
                v = t == one ? 0 : xStrToFloat(t);
            }
            return pattern.empty() ? xFloatToStr(v) : FF(pattern, v);
        } catch (const ConversionError&) {
            // A cell that does not parse as a number is shown unchanged.
            return cell;
        }
    };
    std::vector<ShownSiteRow> shown;
    // Index 0 holds no site, so the loop starts at 1. Only the first nine columns are shown.
    for (std::size_t i = 1; i < m.SiteTable.size(); ++i) {
        const SiteRow& row = m.SiteTable[i];
        ShownSiteRow s;
        s[0] = row[kColNo];
        s[1] = row[kColLabel];
        s[2] = row[kColPopulation];
        s[3] = RightAlign(row[kColCharge], 8);
        s[4] = RightAlign(row[kColMultiplicity], 5);
        const bool generated = static_cast<int>(i) > m.AClength + m.AAlength;
        s[5] = RightAlign(coord(row[kColX], generated), 9);
        s[6] = RightAlign(coord(row[kColY], generated), 9);
        s[7] = RightAlign(coord(row[kColZ], generated), 9);
        s[8] = RightAlign(row[kColOccupancy], 7);
        shown.push_back(s);
    }
    return shown;
}

std::vector<std::string> ShownSiteTableLines(const Model& m) {
    const std::vector<ShownSiteRow> rows = ShownSiteTable(m);
    std::array<std::size_t, 9> width{};
    // Each width starts at its title's length and grows to the longest cell. Cells are joined by
    // two spaces, and ElimEndBlanks trims the end of each line.
    for (std::size_t c = 0; c < 9; ++c) width[c] = std::string(kSiteColumnTitles[c]).size();
    for (const ShownSiteRow& r : rows) {
        for (std::size_t c = 0; c < 9; ++c) width[c] = std::max(width[c], r[c].size());
    }
    // Label and population read left-aligned, numbers right-aligned.
    auto cell = [&](std::size_t c, const std::string& s) {
        return (c == 1 || c == 2) ? LeftAlign(s, width[c]) : RightAlign(s, width[c]);
    };
    auto join = [&](auto get) {
        std::string line;
        for (std::size_t c = 0; c < 9; ++c) {
            if (c > 0) line += "  ";
            line += cell(c, get(c));
        }
        return ElimEndBlanks(line);
    };
    std::vector<std::string> lines;
    lines.push_back(join([](std::size_t c) { return std::string(kSiteColumnTitles[c]); }));
    for (const ShownSiteRow& r : rows) lines.push_back(join([&](std::size_t c) { return r[c]; }));
    return lines;
}

}  // namespace quarzel
