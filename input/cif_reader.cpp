// Reading a crystal structure from a CIF file: a line-oriented, tolerant reader of the cell, the
// space group, the operators, the oxidation numbers and the atom sites.
#include "input/cif_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "charge/oxidation_states.hpp"
#include "input/site_table.hpp"
#include "model/text_helpers.hpp"
#include "symmetry/calc_express.hpp"
#include "symmetry/cell.hpp"
#include "symmetry/space_group.hpp"

namespace quarzel {

namespace {

// Column indices of the atom-site loop, in this order; -1 when the tag is absent.
enum AtomSiteTag { kTagLabel, kTagType, kTagOxidation, kTagMultiplicity, kTagX, kTagY, kTagZ, kTagOcc, kTagCount };
constexpr const char* kAtomSiteTags[kTagCount] = {
    "_atom_site_label",   "_atom_site_type_symbol", "_atom_site_oxidation_number",
    "_atom_site_symmetry_multiplicity", "_atom_site_fract_x", "_atom_site_fract_y",
    "_atom_site_fract_z", "_atom_site_occupancy"};

// Two coordinates closer than this belong to one (mixed) site.
constexpr double kSameSiteTolerance = 0.00001;

const std::string kTypoQuote = "\xE2\x80\x99";  // U+2019, the typographic closing quote

// A stop with a message: reading ends at once.
struct ReadStop {
    std::string message;
};

[[noreturn]] void Stop(const std::string& message) { throw ReadStop{message}; }

// Plausible cell edges (angstrom) and occupancies: beyond them the geometry overflows or the
// distance search never ends, and no real structure comes near.
constexpr double kMinCellEdge = 1.0, kMaxCellEdge = 10000.0;
constexpr double kMaxOccupancy = 10.0;

bool Contains(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

// ElimESD in one pass: every "(...)" group removed, an unclosed "(" cuts the text there.
std::string StripEsd(const std::string& source) {
    std::string r;
    r.reserve(source.size());
    std::size_t i = 0;
    while (i < source.size()) {
        const std::size_t open = source.find('(', i);
        if (open == std::string::npos) {
            r.append(source, i, std::string::npos);
            break;
        }
        r.append(source, i, open - i);
        const std::size_t close = source.find(')', open);
        if (close == std::string::npos) break;
        i = close + 1;
    }
    return r;
}

// A key equal for two operators that move every point alike: the rounded matrix and the
// translation reduced into [0, 1). An operator that does not parse or is not affine keys by its
// text (the expansion reports it).
std::string OperatorKey(const std::string& op) {
    const std::string text = ElimBlanks(op);
    const std::string lower = AsciiLower(text);
    if (std::count(lower.begin(), lower.end(), ',') != 2) return "text:" + text;
    const double points[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.1234, 0.5678, 0.9012}};
    std::string key;
    std::size_t start = 0;
    for (int c = 0; c < 3; ++c) {
        const std::size_t comma = lower.find(',', start);
        TCalcExpress e;
        e.init(lower.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        start = comma + 1;
        e.SetVariables({"x", "y", "z"});
        if (e.Err()) return "text:" + text;
        double v[5];
        for (int p = 0; p < 5; ++p) {
            v[p] = e.calc(points[p], 2);
            if (!std::isfinite(v[p]) || std::fabs(v[p]) > 1e6) return "text:" + text;
        }
        const double coef[3] = {v[1] - v[0], v[2] - v[0], v[3] - v[0]};
        const double affine = v[0] + coef[0] * points[4][0] + coef[1] * points[4][1] + coef[2] * points[4][2];
        if (std::fabs(affine - v[4]) > 1e-9) return "text:" + text;
        for (double k : coef) key += std::to_string(std::llround(k * 1e6)) + " ";
        const long long t = std::llround((v[0] - std::floor(v[0])) * 1e6) % 1000000;
        key += std::to_string(t) + ";";
    }
    return key;
}

bool StartsWith(const std::string& s, const std::string& what) { return s.rfind(what, 0) == 0; }

std::string Cleaned(const std::string& line) {
    std::string s = line;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return ElimLeadBlanks(ElimDupBlanks(RepTabs(s)));
}

// Column of a blank-separated line; an absent column (-1) reads as column 0.
std::string Col(const std::string& line, int index) { return GetCol(' ', line, std::max(index, 0)); }

// Column of an atom-site row. A row cut short has no value in its missing columns (instead of
// repeating its last value, which would read a z coordinate as the occupancy).
std::string RowCol(const std::string& row, int index) {
    const std::string trimmed = ElimEndBlanks(row);
    if (index > 0 && CountBlanks(ElimDupBlanks(trimmed)) < index) return std::string();
    return Col(trimmed, index);
}

// The value of a number text, or false when the text is no finite number.
bool ReadNumber(const std::string& text, double& value) {
    try {
        value = xStrToFloat(text);
    } catch (const ConversionError&) {
        return false;
    }
    return std::isfinite(value);
}

bool IsNumberText(const std::string& text) {
    double v = 0;
    return ReadNumber(text, v);
}

// Removes the first and the last character, a multi-byte UTF-8 character counting as one.
std::string ShaveChars(const std::string& s) {
    auto isCont = [](unsigned char ch) { return (ch & 0xC0) == 0x80; };
    if (s.empty()) return s;
    std::size_t begin = 1;
    while (begin < s.size() && isCont(static_cast<unsigned char>(s[begin]))) ++begin;
    std::size_t end = s.size();
    if (end <= begin) return std::string();
    --end;
    while (end > begin && isCont(static_cast<unsigned char>(s[end]))) --end;
    return s.substr(begin, end - begin);
}

// The element symbol at the front of a site label that is not an element symbol as a whole,
// when the rest is a site tag: "FeM1" and "FeT" give Fe, "OW2" and "O-h1" give O. Empty when
// the front is no element symbol, when the symbol runs on in lower case ("Wat", "Ob1") or when
// the rest names a second element ("Ti-Mg"): such labels stay unread.
std::string LeadingElement(const std::string& label) {
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (label.empty() || !upper(label[0])) return "";
    const std::size_t n = label.size() > 1 && lower(label[1]) ? 2 : 1;
    const std::string symbol = label.substr(0, n);
    if (!ValidSymbol(symbol) || (label.size() > n && lower(label[n]))) return "";
    for (std::size_t i = n; i + 1 < label.size(); ++i) {
        if (upper(label[i]) && lower(label[i + 1])) return "";
    }
    return symbol;
}

// The first entries of a list for a notice: "a, b, c" or "a, ..., h and 12 more".
std::string Listed(const std::vector<std::string>& items) {
    constexpr std::size_t kShown = 8;
    std::string s;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i) s += (i ? ", " : "") + items[i];
    if (items.size() > kShown) s += " and " + std::to_string(items.size() - kShown) + " more";
    return s;
}

// Sign and digits of a charge-bearing token; false when no charge can be read from it.
bool ReadCharge(const std::string& token, std::string& sgn, std::string& charge, double& magnitude) {
    try {
        GetCharge(token, sgn, charge);
    } catch (const ConversionError&) {
        return false;
    }
    if (charge == "9.999") return false;
    return ReadNumber(charge, magnitude);
}

// Everything the text gives, before any record is touched.
struct CifData {
    std::string a, b, c, alpha, beta, gamma;
    std::string spacegroup;
    std::string hall, groupNumber;  // Hall symbol and International Tables number, as written
    bool SymList = false;
    bool NoBVS = false;
    std::vector<std::string> SymOpArray;
    std::vector<SiteRow> rows;  // the asymmetric-unit site rows, cations first
    int AClength = 0, AAlength = 0;
    std::string operatorsFrom;  // what gave the operators when the file has no list ("" otherwise)
    // Every species row of the file in file order, with its state when known (for the assignment
    // of the missing ones) and where its state came from: "file", "given" or "assigned".
    std::vector<OxidationSpecies> species;
    std::vector<std::string> sources;
    bool pending = false;  // a state is missing and is to be assigned
};

// Where a site's oxidation state came from.
inline constexpr const char* kSourceFile = "file";
inline constexpr const char* kSourceGiven = "given";
inline constexpr const char* kSourceAssigned = "assigned";

class Reader {
public:
    // assigned: the states found for the sites whose file and caller give none (by label); null
    // in the first reading.
    Reader(const std::vector<std::string>& lines, MessageSink& sink, const Model& options,
           const ReaderLimits& limits, const std::vector<std::pair<std::string, int>>* assigned = nullptr)
        : lines_(lines), sink_(sink), limits_(limits), defaultCharges_(options.ReaderDefaultCharges),
          defaultOccupancy_(options.ReaderDefaultOccupancy), autoOxidation_(options.ReaderAutoOxidation),
          assigned_(assigned) {
        // One blank line at the end, so that every row scan meets an empty line.
        lines_.push_back(" ");
    }

    CifData Read() {
        // Only the last operator tag before the atom sites counts (each would replace the list
        // of the one before): its loop is read once, at the end, so that many tag lines cost
        // one scan instead of one scan each.
        bool operatorTag = false, operatorsNumbered = false;
        std::size_t operatorLine = 0;
        for (std::size_t n = 0; n < lines_.size(); ++n) {
            const std::string line = Line(n);
            CellParameters(line);
            SpaceGroup(line);
            SpaceGroupOther(line);
            if (Contains(line, "_space_group_symop_id") || Contains(line, "_symmetry_equiv_pos_site_id")) {
                numbered_ = true;
            }
            if (Contains(line, "_space_group_symop_operation_xyz") || Contains(line, "_symmetry_equiv_pos_as_xyz")) {
                operatorTag = true;
                operatorLine = n;
                operatorsNumbered = numbered_;
            }
            ChargesByType(n);
            if (IsAtomSiteTag(line)) {
                if (operatorTag) Operators(operatorLine, operatorsNumbered);
                AtomSites(n);
                return d_;
            }
        }
        Stop(kMsgNoAtomSiteLoop);
    }

private:
    std::string Line(std::size_t n) const { return n < lines_.size() ? Cleaned(lines_[n]) : std::string(); }

    static std::string CellValue(const std::string& line, bool angle) {
        std::string v = ElimFinPoint(StripEsd(Col(line, 1)));
        if (angle && (v == "?" || v.empty())) v = "90";
        // A value with uncertainty and a final point, such as 5.4307(3). , is still 5.4307.
        if (!IsNumberText(v) && v.size() > 1 && v.back() == '.') v.pop_back();
        double value = 0;
        if (!ReadNumber(v, value)) Stop(kMsgInvalidCell);
        // Angles strictly between 0 and 180 degrees, edges of a real crystal.
        if (angle ? !(value > 0 && value < 180) : !(value >= kMinCellEdge && value <= kMaxCellEdge))
            Stop(kMsgInvalidCell);
        return v;
    }

    void CellParameters(const std::string& line) {
        if (Contains(line, "_cell_length_a")) d_.a = CellValue(line, false);
        if (Contains(line, "_cell_length_b")) d_.b = CellValue(line, false);
        if (Contains(line, "_cell_length_c")) d_.c = CellValue(line, false);
        if (Contains(line, "_cell_angle_alpha")) d_.alpha = CellValue(line, true);
        if (Contains(line, "_cell_angle_beta")) d_.beta = CellValue(line, true);
        if (Contains(line, "_cell_angle_gamma")) d_.gamma = CellValue(line, true);
    }

    void SpaceGroup(const std::string& cleaned) {
        if (!Contains(cleaned, "H-M")) return;
        // Trailing blanks would otherwise take the place of the closing quote.
        const std::string line = ElimEndBlanks(cleaned);
        const std::size_t straight = line.find('\'');
        const std::size_t typo = line.find(kTypoQuote);
        if (straight != std::string::npos) {
            d_.spacegroup = ShaveChars(line.substr(straight));
        } else if (typo != std::string::npos) {
            d_.spacegroup = ShaveChars(line.substr(typo));
        } else {
            const std::size_t blank = line.find(' ');
            d_.spacegroup = blank == std::string::npos ? line : line.substr(blank + 1);
        }
        d_.spacegroup = EscapeControlChars(d_.spacegroup);
    }

    // The Hall symbol and the group number, used only when the file has no operator loop.
    void SpaceGroupOther(const std::string& cleaned) {
        const std::string line = ElimEndBlanks(cleaned);
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return;
        const std::string tag = line.substr(0, blank);
        if (tag == "_space_group_name_Hall" || tag == "_symmetry_space_group_name_Hall") {
            d_.hall = line.substr(blank + 1);
        } else if (tag == "_space_group_IT_number" || tag == "_symmetry_Int_Tables_number") {
            d_.groupNumber = line.substr(blank + 1);
        }
    }

    // The operator loop that follows the operator tag at line n. Operators that move every
    // point alike are kept once: further forms of the identity silently (as "x,y,z" always
    // was), other repeats with a notice.
    void Operators(std::size_t n, bool numbered) {
        d_.SymList = true;
        d_.SymOpArray.assign(1, "x,y,z");
        const std::string identity = OperatorKey("x,y,z");
        std::unordered_set<std::string> keys = {identity};
        std::size_t rows = 0, repeated = 0;
        for (std::size_t k = n + 1; k < lines_.size(); ++k) {
            std::string line = ElimEndBlanks(Line(k));
            if (line.empty()) continue;
            if (numbered) {
                if (Contains(line, ", ")) line = ElimBlanksInSymOp(line);
                line = Col(line, 1);
            }
            const bool hasComma = Contains(line, ",");
            if (hasComma && ++rows > limits_.maxLoopRows) Stop(LoopTooLong("symmetry-operator"));
            const std::size_t straight = line.find('\'');
            const std::size_t typo = line.find(kTypoQuote);
            if (straight != std::string::npos || typo != std::string::npos) {
                if (straight != std::string::npos && typo != std::string::npos) {
                    line = line.substr(typo);
                    line.erase(0, std::min(straight, line.size()));
                } else {
                    line = line.substr(straight != std::string::npos ? straight : typo);
                }
                line = ShaveChars(line);
            }
            line = ElimQuotes(ElimBlanks(line));
            if (hasComma && line != "x,y,z") {
                const std::string key = OperatorKey(line);
                if (keys.insert(key).second) {
                    d_.SymOpArray.push_back(line);
                } else if (key != identity) {
                    ++repeated;
                }
            }
            if (!hasComma) break;
        }
        if (repeated > 0) {
            sink_.Message(std::to_string(repeated) + (repeated == 1 ? " repeated symmetry operator was" : " repeated symmetry operators were") +
                          " merged with an identical one.");
        }
    }

    std::string LoopTooLong(const std::string& what) const {
        return "The " + what + " loop has more than " + std::to_string(limits_.maxLoopRows) +
               " rows; the file is refused (the limit can be raised).";
    }

    // An _atom_type loop of symbols and oxidation numbers starting at line n.
    void ChargesByType(std::size_t n) {
        const std::string line = Line(n);
        if (!(StartsWith(line, "_atom_type_symbol") || StartsWith(line, "_atom_site_label"))) return;
        if (!StartsWith(Line(n + 1), "_atom_type_oxidation_number")) return;
        if (n + 2 >= lines_.size()) return;
        const std::string third = lines_[n + 2];
        if (!Contains(third, " ") && !Contains(third, "\t")) return;
        byType_ = true;
        if (!Contains(line, "_atom_type_symbol")) return;
        memo_.clear();
        for (std::size_t k = n + 2; k < lines_.size(); ++k) {
            const std::string row = ElimEndBlanks(Line(k));
            if (row.empty() || !isNumber(row)) break;
            const std::string symbol = GetSymbol(Col(row, 0));
            if (!ValidSymbol(symbol) && symbol != "D") Stop(symbol + kMsgNotValidSymbol);  // D: deuterium
            std::string sgn, charge;
            double magnitude = 0;
            if (!ReadCharge(Col(row, 1), sgn, charge, magnitude)) Stop(kMsgChargeError);
            memo_.push_back(row);
        }
        // A sorted list without duplicates, compared without regard to case.
        SortCaseInsensitive(memo_, true);
    }

    static bool IsAtomSiteTag(const std::string& line) {
        for (int t : {kTagLabel, kTagType, kTagMultiplicity, kTagX, kTagY, kTagZ, kTagOcc, kTagOxidation}) {
            if (StartsWith(line, kAtomSiteTags[t])) return true;
        }
        return false;
    }

    // The atom-site loop whose first tag line is line n.
    void AtomSites(std::size_t n) {
        // Header: every line with "_" is a tag line.
        std::size_t k = n;
        for (int i = 0; k < lines_.size(); ++k, ++i) {
            const std::string line = Line(k);
            if (!Contains(line, "_")) break;
            for (int t = 0; t < kTagCount; ++t) {
                if (Contains(line, kAtomSiteTags[t])) col_[t] = i;
            }
        }
        if (col_[kTagLabel] < 0) Stop(kMsgMissingLabel);
        if (col_[kTagType] < 0) {
            sink_.Message(kMsgMissingSymbol);
            d_.NoBVS = true;
        }
        if (col_[kTagX] < 0 || col_[kTagY] < 0 || col_[kTagZ] < 0) Stop(kMsgMissingCoordinate);
        if (col_[kTagOcc] < 0 && !defaultOccupancy_) Stop(kMsgOccupancyError);

        // Rows: lines with a ".", uncertainties removed.
        std::vector<std::string> raw;
        for (; k < lines_.size(); ++k) {
            const std::string line = Line(k);
            // A tag line after the loop ("_refine_ls_R_factor_all 0.022") is no row, even with a ".".
            if (line.empty() || !Contains(line, ".") || line[0] == '_') break;
            if (raw.size() >= limits_.maxLoopRows) Stop(LoopTooLong("_atom_site"));
            raw.push_back(StripEsd(line));
        }
        // Rows with "+" (cations written as Fe3+) first, then the others, each in file order.
        std::vector<std::string> ordered;
        for (const auto& r : raw) if (Contains(r, "+")) ordered.push_back(r);
        for (const auto& r : raw) if (!Contains(r, "+")) ordered.push_back(r);
        // Rows at the same position (same coordinate texts) next to each other, in the order of
        // each position's first row.
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::vector<std::size_t>> rowsAt;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            const std::string& r = ordered[i];
            std::string pos = RowCol(r, col_[kTagX]) + RowCol(r, col_[kTagY]) + RowCol(r, col_[kTagZ]);
            auto& at = rowsAt[pos];
            if (at.empty()) keys.push_back(pos);
            at.push_back(i);
        }
        std::vector<std::string> grouped;
        for (const std::string& pos : keys) {
            for (std::size_t i : rowsAt[pos]) grouped.push_back(ordered[i]);
        }
        for (const std::string& r : grouped) SiteRowFrom(RepTabs(r));
        if (!fromLabel_.empty()) sink_.Message(kMsgSymbolsFromLabels + Listed(fromLabel_) + ".");
        if (!deuterium_.empty()) sink_.Message(kMsgDeuterium + Listed(deuterium_) + ".");

        // Cations first, each kind in reader order: the loaders expect this order, and a file
        // that lists anions before cations (charges from _atom_type) would otherwise lose sites.
        // Two sites of one label would be counted as one: their multiplicities and the formula
        // would be wrong without any sign.
        std::unordered_set<std::string> labels;
        for (const SiteRow& r : d_.rows) {
            if (!labels.insert(r[kColLabel]).second)
                Stop("Two atom sites have the label " + r[kColLabel] + "; each site needs a label of its own.");
        }
        std::stable_partition(d_.rows.begin(), d_.rows.end(), [](const SiteRow& r) { return !IsAnionRow(r); });
        for (const SiteRow& r : d_.rows) (IsAnionRow(r) ? d_.AAlength : d_.AClength) += 1;
        if (d_.rows.empty()) Stop(kMsgNoSites);
    }

    // A coordinate of a row, reduced into [0, 1) and written with the file's decimals.
    std::string Coordinate(const std::string& text, const std::string& label) {
        double v = 0;
        if (text.empty() || !ReadNumber(text, v)) Stop(kMsgCoordinateError + label);
        const int nd = CoordDecimals(text);
        if (v < 0 || v > 1) v -= std::floor(v);
        if (v >= 1) v = 0;
        const std::string pattern = CoordPattern(nd);
        return pattern.empty() ? xFloatToStr(v) : FF(pattern, v);
    }

    void SiteRowFrom(const std::string& cifline) {
        SiteRow row;
        row[kColLabel] = EscapeControlChars(RowCol(cifline, col_[kTagLabel]));
        // Without a type-symbol column the symbol comes from the label, wherever the label
        // column stands (not from the row's first column, which may hold a coordinate).
        const std::string typeText = RowCol(cifline, col_[kTagType] >= 0 ? col_[kTagType] : col_[kTagLabel]);
        std::string symbol = GetSymbol(typeText);
        if (!ValidSymbol(symbol)) {
            // Two readings of symbols that are no element symbols as they stand: a label that
            // starts with an element symbol followed by a site tag ("FeM1", "OW2", "O-h1"), when
            // the file gives no type symbol; and the type symbol D, deuterium, which is hydrogen.
            const std::string element = col_[kTagType] < 0 ? LeadingElement(typeText) : symbol == "D" ? "H" : "";
            if (element.empty()) Stop(symbol + kMsgNotValidSymbol);
            (col_[kTagType] < 0 ? fromLabel_ : deuterium_)
                .push_back(row[kColLabel] + (col_[kTagType] < 0 ? " " + element : ""));
            symbol = element;
        }
        row[kColSymbol] = row[kColPopulation] = row[kColRo] = symbol;

        row[kColX] = Coordinate(StripEsd(RowCol(cifline, col_[kTagX])), row[kColLabel]);
        row[kColY] = Coordinate(StripEsd(RowCol(cifline, col_[kTagY])), row[kColLabel]);
        row[kColZ] = Coordinate(StripEsd(RowCol(cifline, col_[kTagZ])), row[kColLabel]);

        double occ = 0;
        const std::string occText = col_[kTagOcc] < 0 ? "1" : StripEsd(RowCol(cifline, col_[kTagOcc]));
        if (occText.empty() || !ReadNumber(occText, occ) || occ < 0 || occ > kMaxOccupancy)
            Stop(kMsgOccupancyError);
        row[kColOccupancy] = FF("0.000", occ);
        row[kColPopulation] = row[kColOccupancy] + "." + row[kColPopulation];

        std::string sgn, charge;
        double magnitude = 0;
        bool found = false;
        std::string source = kSourceFile;
        if (!byType_) {
            // Without a type-symbol or oxidation-number column there is no charge to read (the
            // label's digits are a site number, not a charge).
            if (col_[kTagOxidation] >= 0 || col_[kTagType] >= 0) {
                const std::string token = RowCol(cifline, col_[kTagOxidation] >= 0 ? col_[kTagOxidation] : col_[kTagType]);
                found = ReadCharge(token, sgn, charge, magnitude);
            }
            if (!found) found = MissingCharge(row[kColLabel], symbol, sgn, charge, magnitude, source);
        } else {
            for (const std::string& memoLine : memo_) {
                std::string s, ch;
                double mag = 0;
                if (!ReadCharge(Col(memoLine, 1), s, ch, mag)) Stop(kMsgChargeError);
                if (Col(memoLine, 0) == typeText) {
                    sgn = s;
                    charge = ch;
                    magnitude = mag;
                    found = true;
                }
            }
            // A site whose type has no oxidation number has no charge: refuse it rather than
            // load it with a meaningless one (unless the caller supplied one for its element).
            if (!found) found = MissingCharge(row[kColLabel], symbol, sgn, charge, magnitude, source);
        }
        std::string key = row[kColRo];
        if (key.size() < 3) key.append(3 - key.size(), ' ');
        row[kColRo] = key + sgn + charge + " " + row[kColOccupancy];
        row[kColCharge] = sgn + FF("0.000", magnitude * occ);

        OxidationSpecies sp;
        sp.label = row[kColLabel];
        sp.element = symbol;
        sp.x = xStrToFloat(row[kColX]);
        sp.y = xStrToFloat(row[kColY]);
        sp.z = xStrToFloat(row[kColZ]);
        sp.occupancy = occ;
        sp.known = !(source == kSourceAssigned && assigned_ == nullptr);
        sp.charge = sgn == "-" ? -magnitude : magnitude;
        d_.species.push_back(sp);
        d_.sources.push_back(source);

        MergeOrAppend(row);
    }

    // Two consecutive rows at one position form a mixed site.
    void MergeOrAppend(const SiteRow& row) {
        if (d_.rows.empty()) {
            d_.rows.push_back(row);
            return;
        }
        SiteRow& prev = d_.rows.back();
        for (int c : {kColX, kColY, kColZ}) {
            if (std::fabs(xStrToFloat(prev[static_cast<std::size_t>(c)]) - xStrToFloat(row[static_cast<std::size_t>(c)])) >=
                kSameSiteTolerance) {
                d_.rows.push_back(row);
                return;
            }
        }
        prev[kColSymbol] += "-" + row[kColSymbol];
        prev[kColPopulation] += ":" + row[kColPopulation];
        prev[kColLabel] += "-" + row[kColLabel];
        double occPrev = 0, occRow = 0;
        if (!ReadNumber(prev[kColOccupancy], occPrev) || !ReadNumber(row[kColOccupancy], occRow)) Stop(kMsgOccupancyError);
        prev[kColOccupancy] = FF("0.000", occPrev + occRow);
        std::string sPrev, cPrev, sRow, cRow;
        double mPrev = 0, mRow = 0;
        if (!isNumber(prev[kColCharge]) || !isNumber(row[kColCharge]) ||
            !ReadCharge(prev[kColCharge], sPrev, cPrev, mPrev) || !ReadCharge(row[kColCharge], sRow, cRow, mRow)) {
            Stop(kMsgChargeError);
        }
        prev[kColCharge] = sRow + FF("0.000", mPrev + mRow);
        prev[kColRo] += "," + row[kColRo];
    }

    std::vector<std::string> lines_;
    MessageSink& sink_;
    ReaderLimits limits_;
    CifData d_;
    bool numbered_ = false;
    bool byType_ = false;
    std::vector<std::pair<std::string, double>> defaultCharges_;  // Model::ReaderDefaultCharges
    bool defaultOccupancy_ = false;                               // Model::ReaderDefaultOccupancy
    bool autoOxidation_ = false;                                  // Model::ReaderAutoOxidation
    const std::vector<std::pair<std::string, int>>* assigned_ = nullptr;

    // The charge of a site whose file gives none: the caller's for its element, else the one
    // assigned to its label, else (first reading with assignment asked for) a placeholder 0 until
    // the states are assigned. Stops when there is none.
    bool MissingCharge(const std::string& label, const std::string& symbol, std::string& sgn, std::string& charge,
                       double& magnitude, std::string& source) {
        source = kSourceGiven;
        if (DefaultCharge(symbol, sgn, charge, magnitude)) return true;
        source = kSourceAssigned;
        if (assigned_ != nullptr) {
            for (const auto& [l, q] : *assigned_) {
                if (l != label) continue;
                sgn = q < 0 ? "-" : "";
                magnitude = std::abs(q);
                charge = std::to_string(std::abs(q));
                return true;
            }
        } else if (autoOxidation_) {
            d_.pending = true;
            sgn.clear();
            charge = "0";
            magnitude = 0;
            return true;
        }
        Stop(kMsgChargeError);
    }

    // The charge the caller supplied for an element whose site has none in the file.
    bool DefaultCharge(const std::string& symbol, std::string& sgn, std::string& charge, double& magnitude) const {
        for (const auto& [element, q] : defaultCharges_) {
            if (element != symbol) continue;
            sgn = q < 0 ? "-" : "";
            magnitude = std::fabs(q);
            charge = xFloatToStr(magnitude);
            return true;
        }
        return false;
    }
    std::vector<std::string> memo_;  // the cleaned lines of the _atom_type loop
    std::vector<std::string> fromLabel_;  // "FeM1 Fe", "OW1 O": elements read from the front of labels
    std::vector<std::string> deuterium_;  // labels of the rows whose type symbol is D
    int col_[kTagCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

double AngleOf(const std::string& text) {
    double v = 90;
    return text.empty() || !ReadNumber(text, v) ? 90 : v;
}

// Without an operator list only P 1 (also written P1) describes the whole cell as it is; any
// other group gives its operators from the space-group table. Stops when it cannot.
void ResolveOperators(CifData& d) {
    if (d.SymList || ElimBlanks(d.spacegroup) == "P1") return;
    SpaceGroupNames names{d.spacegroup, d.hall, d.groupNumber, AngleOf(d.alpha), AngleOf(d.gamma)};
    const SpaceGroupOperators ops = OperatorsFromSpaceGroup(names);
    if (!ops.found) {
        Stop(ops.unknown.empty() ? std::string(kMsgNoSymmetry)
                                 : std::string(kMsgNoSymmetry) + " Unknown " + ops.unknown + ".");
    }
    d.SymList = true;
    d.SymOpArray = ops.operators;
    d.operatorsFrom = ops.source;
}

// The states of the species whose file and caller give none, from bond valences; the file is
// read again with them. Stops with the reason when no assignment can be made.
void AssignMissingStates(CifData& d, const std::vector<std::string>& lines, const Model& m, const ReaderLimits& limits) {
    OxidationCell cell;
    double v = 0;
    cell.a = ReadNumber(d.a, v) ? v : 0;
    cell.b = ReadNumber(d.b, v) ? v : 0;
    cell.c = ReadNumber(d.c, v) ? v : 0;
    cell.alpha = AngleOf(d.alpha);
    cell.beta = AngleOf(d.beta);
    cell.gamma = AngleOf(d.gamma);
    cell.operators = d.SymList ? d.SymOpArray : std::vector<std::string>{"x,y,z"};
    static const std::vector<std::string> kBuiltIn;
    const OxidationResult r = AssignOxidationStates(d.species, cell, m.ReaderBVLines ? *m.ReaderBVLines : kBuiltIn);
    if (!r.ok) Stop(r.message);
    std::vector<std::pair<std::string, int>> assigned;
    for (std::size_t i = 0; i < d.species.size(); ++i) {
        if (!d.species[i].known) assigned.emplace_back(d.species[i].label, r.states[i]);
    }
    NullSink quiet;  // the first reading has said everything there is to say
    const std::string from = d.operatorsFrom;
    d = Reader(lines, quiet, m, limits, &assigned).Read();
    ResolveOperators(d);
    d.operatorsFrom = from;
}

std::string OutPathOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string() : folder + "/";
}

// Builds the structure of d in m (a copy of the caller's model). Stops with a message when the
// cell, the expansion or the capacities refuse it.
void Build(Model& m, CifData& d, const std::string& path, MessageSink& sink) {
    // The settings that every opening resets; the others stay as the user left them.
    m.IsHydrogen = false;
    m.ExZeroW = false;
    m.ShowCations = true;
    m.NearestLimit = false;
    m.GotMaxLengths = false;
    m.SourcePath = path;
    m.Title = EscapeControlChars(CifTitle(path));
    m.OutPath = OutPathOf(path);

    m.a = d.a;
    m.b = d.b;
    m.c = d.c;
    // An angle the file does not give is a right angle.
    m.alpha = d.alpha.empty() ? "90" : d.alpha;
    m.beta = d.beta.empty() ? "90" : d.beta;
    m.gamma = d.gamma.empty() ? "90" : d.gamma;
    m.spacegroup = d.spacegroup;
    m.SymList = d.SymList;
    m.NoBVS = d.NoBVS;
    m.SymOpArray = d.SymList ? d.SymOpArray : std::vector<std::string>{"x,y,z"};
    m.OxidationStates.clear();
    m.OxidationAssigned = false;
    for (std::size_t i = 0; i < d.species.size(); ++i) {
        const OxidationSpecies& sp = d.species[i];
        m.OxidationStates.push_back({sp.label, sp.element, sp.charge, d.sources[i]});
        m.OxidationAssigned = m.OxidationAssigned || d.sources[i] == kSourceAssigned;
    }
    m.AClength = d.AClength;
    m.AAlength = d.AAlength;
    m.GACLength = 0;
    m.GAALength = 0;
    if (std::string msg = MemoryCheck(m.AClength, m.AAlength); !msg.empty()) Stop(msg);
    m.AC.reset(m.AClength);
    m.AA.reset(m.AAlength);
    m.SiteTable.clear();
    m.SiteTable.push_back(SiteTableHeader());
    for (SiteRow& r : d.rows) m.SiteTable.push_back(std::move(r));

    PrepareUnitCell(m);
    if (!TransformationMatrix(m, sink)) throw ReadStop{};
    LoadRecords(m);
    if (!d.operatorsFrom.empty()) sink.Message(std::string(kMsgOperatorsGenerated) + d.operatorsFrom + ".");
    if (m.SymList) {
        if (!GenerateAtoms(m, sink)) throw ReadStop{};
        if (!CalcMultiplicities(m, sink)) throw ReadStop{};
        LoadRecords(m);
        SnapToSpecialPositions(m);  // the reloaded records: back onto their special positions
        LoadGeneratedRecords(m);
    }

    m.StrPosCharge = 0;
    m.StrNegCharge = 0;
    for (std::size_t i = 1; i < m.SiteTable.size(); ++i) {
        SiteRow& row = m.SiteTable[i];
        row[kColNo] = std::to_string(i);
        const double q = xStrToFloat(row[kColCharge]);
        (IsAnionRow(row) ? m.StrNegCharge : m.StrPosCharge) += q;
    }
    ParaSymbols(m);
    m.Calculated = false;
    m.ThresOption = 0;
    InitializeRecords(m);
    m.MaxR = 4.0;
    m.MaxH = 2.0;
    m.Loaded = true;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    std::string cur;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n' || ch == '\r') {
            lines.push_back(cur);
            cur.clear();
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string CifTitle(const std::string& path) {
    std::string name = path;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The extension in any letter case: MATL.CIF is titled MATL like matl.cif.
    std::string lower = name;
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    const std::size_t ext = lower.find(".cif");
    if (ext != std::string::npos) name.erase(ext, 4);
    return name;
}

bool ReadCifLines(Model& m, const std::vector<std::string>& lines, const std::string& path, MessageSink& sink,
                  const ReaderLimits& limits) {
    const auto start = std::chrono::steady_clock::now();
    try {
        CifData d = Reader(lines, sink, m, limits).Read();
        ResolveOperators(d);
        if (d.pending) AssignMissingStates(d, lines, m, limits);
        // The structure is built in a model of its own, which replaces the caller's only when it
        // is complete: a failed opening leaves the caller's structure as it was.
        Model next;
        next.settings() = m.settings();
        static_cast<InputOptions&>(next) = static_cast<const InputOptions&>(m);
        Build(next, d, path, sink);
        next.timeelapsed2 = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m = std::move(next);
        return true;
    } catch (const ReadStop& stop) {
        if (!stop.message.empty()) sink.Message(stop.message);
    } catch (const std::exception& e) {
        // A conversion or capacity fault the checks above did not foresee: still a message, and
        // the caller's structure stays as it was.
        sink.Message(std::string("Error reading the file: ") + e.what());
    }
    return false;
}

namespace {

// The name of a wide Unicode encoding the text starts in (by its byte-order mark, or by the
// zero bytes of ASCII characters in UTF-16), or "".
std::string WideEncoding(const std::string& text) {
    if (text.rfind(std::string("\xFF\xFE\0\0", 4), 0) == 0 || text.rfind(std::string("\0\0\xFE\xFF", 4), 0) == 0)
        return "UTF-32";
    if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0) return "UTF-16";
    // ASCII in UTF-16 without a mark: every second byte of the start is zero, the others not.
    const std::size_t n = std::min<std::size_t>(text.size(), 64) & ~std::size_t{1};
    if (n < 8) return "";
    for (int zero : {0, 1}) {
        bool wide = true;
        for (std::size_t i = 0; i < n && wide; ++i)
            wide = (i % 2 == static_cast<std::size_t>(zero)) == (text[i] == '\0');
        if (wide) return "UTF-16";
    }
    return "";
}

}  // namespace

std::string EscapeControlChars(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x20 || ch == 0x7F) {
            r += "\\x";
            r += kHex[ch >> 4];
            r += kHex[ch & 0xF];
        } else if (ch == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            const auto c1 = static_cast<unsigned char>(text[++i]);  // U+0080..U+009F
            r += "\\u00";
            r += kHex[c1 >> 4];
            r += kHex[c1 & 0xF];
        } else {
            r += text[i];
        }
    }
    return r;
}

bool ReadCifText(Model& m, const std::string& text, const std::string& path, MessageSink& sink,
                 const ReaderLimits& limits) {
    if (const std::string wide = WideEncoding(text); !wide.empty()) {
        sink.Message("The file is encoded in " + wide + ", which is not supported; save it as UTF-8.");
        return false;
    }
    return ReadCifLines(m, SplitLines(text), path, sink, limits);
}

bool ReadCifFileBytes(const std::string& path, std::string& text, MessageSink& sink, const ReaderLimits& limits) {
    const std::string shown = EscapeControlChars(path);
    // Not blocking on a FIFO while it is opened; anything but a regular file is refused before
    // a byte is read (a FIFO or a device such as /dev/zero would block or never end).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        sink.Message(kMsgCannotOpen + shown + ".");
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        sink.Message(kMsgCannotOpen + shown + ".");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        sink.Message(shown + kMsgNotRegular);
        return false;
    }
    const auto tooLarge = [&] {
        sink.Message("The file " + shown + " is larger than " + std::to_string(limits.maxFileBytes / (1024 * 1024)) +
                     " MB; it is refused (the limit can be raised).");
        return false;
    };
    if (static_cast<std::uint64_t>(st.st_size) > limits.maxFileBytes) return tooLarge();
    // Read to the end, but never past the limit (the file may grow while it is read).
    text.clear();
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            sink.Message(kMsgCannotOpen + shown + ".");
            return false;
        }
        if (got == 0) break;
        text.append(buf, static_cast<std::size_t>(got));
        if (text.size() > limits.maxFileBytes) return tooLarge();
    }
    return true;
}

bool ReadCifFile(Model& m, const std::string& path, MessageSink& sink, const ReaderLimits& limits) {
    std::string text;
    return ReadCifFileBytes(path, text, sink, limits) && ReadCifText(m, text, path, sink, limits);
}

}  // namespace quarzel
