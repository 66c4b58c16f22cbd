// Text and number helpers: every number text is written and read with "." whatever the locale.
#include "model/text_helpers.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quarzel {

// ValidSymbol matches against this table as whole, case-sensitive texts and scans every entry, so
// the order of the entries does not change its answer.
const char* const kElements[119] = {
    "H",  "He", "Li", "Be", "Na", "K",  "Rb", "Cs", "Fr", "Mg", "Ca", "Sr", "Ba", "Ra", "Sc",
    "Y",  "Ti", "Zr", "Hf", "Rf", "La", "Ac", "V",  "Nb", "Ta", "Db", "Ce", "Th", "Cr", "Mo",
    "W",  "Sg", "Pr", "Pa", "Mn", "Tc", "Re", "Bh", "Nd", "U",  "Fe", "Ru", "Os", "Hs", "Pm",
    "Np", "Co", "Rh", "Ir", "Mt", "Sm", "Pu", "Ni", "Pd", "Pt", "Ds", "Eu", "Am", "Cu", "Ag",
    "Au", "Rg", "Gd", "Cm", "Zn", "Cd", "Hg", "Cn", "Tb", "Bk", "B",  "Al", "Ga", "In", "Tl",
    "Nh", "Dy", "Cf", "C",  "Si", "Ge", "Sn", "Pb", "Fl", "Ho", "Es", "N",  "P",  "As", "Sb",
    "Bi", "Mc", "Er", "Fm", "O",  "S",  "Se", "Te", "Po", "Lv", "Tm", "Md", "F",  "Cl", "Br",
    "I",  "At", "Ts", "Yb", "No", "Ne", "Ar", "Kr", "Xe", "Rn", "Og", "Lu", "Lr", "OH"};

// ----- letter case -----

namespace {
// Lowers ASCII only, whatever the locale: bytes outside 'A'..'Z', UTF-8 bytes included, pass
// through unchanged.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0, >0 as a is before, equal to or after b ignoring case.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned, so a UTF-8 byte (0x80 and above) sorts after every ASCII
        // letter.
        const auto x = static_cast<unsigned char>(LowerChar(a[i]));
        const auto y = static_cast<unsigned char>(LowerChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // A text that is a prefix of the other comes first: "O" before "o1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

std::string AsciiLower(std::string s) {
    for (char& c : s) c = LowerChar(c);
    return s;
}

bool CaseInsensitiveLess(std::string_view a, std::string_view b) { return CompareIgnoringCase(a, b) < 0; }
bool CaseInsensitiveEqual(std::string_view a, std::string_view b) { return CompareIgnoringCase(a, b) == 0; }

bool CaseInsensitiveThenExactLess(std::string_view a, std::string_view b) {
    const int c = CompareIgnoringCase(a, b);
    // Ties broken by byte order put upper case first: "Si" comes before "si", since 'S' is below
    // 's'.
    return c != 0 ? c < 0 : a < b;
}

void SortCaseInsensitive(std::vector<std::string>& list, bool dropDuplicates) {
    // The sort is stable, and std::unique removes only adjacent equals, so the first of each run
    // stays: {"si","O","Si"} sorts to {"O","si","Si"} and then drops "Si".
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return CaseInsensitiveLess(a, b); });
    if (dropDuplicates)
        list.erase(std::unique(list.begin(), list.end(),
                               [](const std::string& a, const std::string& b) { return CaseInsensitiveEqual(a, b); }),
                   list.end());
}

// ----- text cleaning -----

std::string ElimBlanks(const std::string& c) {
    std::string r;
    // Only spaces are removed; tabs stay unless RepTabs has run first.
    for (char ch : c)
        if (ch != ' ') r += ch;
    return r;
}

std::string ElimDupBlanks(const std::string& c) {
    std::string r;
    // A run of blanks shrinks to one, a leading run included: "  a  b" gives " a b".
    for (char ch : c)
        if (!(ch == ' ' && !r.empty() && r.back() == ' ')) r += ch;
    return r;
}

std::string ElimLeadBlanks(const std::string& c) {
    std::size_t p = c.find_first_not_of(' ');
    return p == std::string::npos ? std::string() : c.substr(p);
}

std::string ElimEndBlanks(const std::string& c) {
    std::size_t p = c.find_last_not_of(' ');
    return p == std::string::npos ? std::string() : c.substr(0, p + 1);
}

std::string ElimBlanksInSymOp(const std::string& c) {
    std::string r;
    for (std::size_t i = 0; i < c.size(); ++i) {
        r += c[i];
        // One blank after each comma is skipped: "x, y,  z" gives "x,y, z", with the second blank
        // of a pair staying.
        if (c[i] == ',' && i + 1 < c.size() && c[i + 1] == ' ') ++i;
    }
    return r;
}

std::string RepTabs(const std::string& c) {
    std::string r = c;
    std::replace(r.begin(), r.end(), '\t', ' ');
    return r;
}

std::string ElimQuotes(const std::string& c) {
    static const std::string kRightQuote = "\xE2\x80\x99";  // U+2019 in UTF-8
    std::string r;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == '\'') continue;
        // compare stops at the end of c, so a short tail simply fails to match; a match skips all
        // three bytes of the quote.
        if (c.compare(i, kRightQuote.size(), kRightQuote) == 0) {
            i += kRightQuote.size() - 1;
            continue;
        }
        r += c[i];
    }
    return r;
}

std::string ElimPara(const std::string& c) {
    std::string r;
    for (char ch : c)
        if (ch != '(' && ch != ')') r += ch;
    return r;
}

std::string ElimFinPoint(const std::string& c) {
    // A point is dropped only when it is the sole point and the last character: "12." gives "12",
    // while "1.2." stays.
    if (!c.empty() && c.back() == '.' && c.find('.') == c.size() - 1) return c.substr(0, c.size() - 1);
    return c;
}

std::string ElimESD(const std::string& source) {
    std::string r = source;
    for (;;) {
        std::size_t open = r.find('(');
        if (open == std::string::npos) return r;
        std::size_t close = r.find(')', open);
        // An unclosed "(" cuts the text there: what follows cannot be a value.
        if (close == std::string::npos) return r.substr(0, open);
        // Every closed group goes: "0.1234(5)" gives "0.1234" and "Si(1)" gives "Si".
        r.erase(open, close - open + 1);
    }
}

std::string Shave(const std::string& source) {
    // Drops the first and last character, as with the quotes of "'x'"; a text shorter than 2 gives
    // "".
    if (source.size() < 2) return std::string();
    return source.substr(1, source.size() - 2);
}

std::string Star(const std::string& s) {
    if (!s.empty() && s[0] == '*') return s.substr(1);
    return s;
}

// ----- columns and counting -----

std::string GetCol(char sep, const std::string& source, int colindex) {
    std::string s;
    for (char ch : source)
        if (!(ch == sep && !s.empty() && s.back() == sep)) s += ch;
    std::size_t start = 0;
    for (int n = 0; n < colindex; ++n) {
        std::size_t p = s.find(sep, start);
        // A colindex past the last column stops at the last one: GetCol(' ', "a b", 5) gives "b";
        // a negative colindex gives column 0.
        if (p == std::string::npos) break;
        start = p + 1;
    }
    std::size_t end = s.find(sep, start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int CountBlanks(const std::string& c) { return CountMixedAtoms(c, ' '); }

int CountMixedAtoms(const std::string& c, char sep) {
    return static_cast<int>(std::count(c.begin(), c.end(), sep));
}

bool isNumber(const std::string& c) {
    // True when any digit appears, not only for a whole number: "Si4+" gives true.
    return std::any_of(c.begin(), c.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; });
}

// ----- numbers -----

namespace {

// A finite number as decimal digits d1 d2 ... (no leading zeros) with value 0.d1d2... * 10^exp10,
// taken from its 15-significant-digit form with trailing zeros removed.
struct DecimalDigits {
    bool negative = false;
    std::string digits;  // empty for zero
    int exp10 = 0;       // position of the decimal point relative to the first digit
};

// Scientific text with 14 decimals holds 15 significant digits; removing the point and the
// trailing zeros leaves the digits, and the exponent + 1 places the point: 0.0125 prints as
// 1.25000000000000e-02 and gives "125" with exp10 -1.
DecimalDigits ToDecimal15(double v) {
    DecimalDigits d;
    if (v == 0 || !std::isfinite(v)) return d;
    d.negative = v < 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);  // d.ddddddddddddddde[+-]XX
    std::size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int ex = std::atoi(s.c_str() + e + 1);
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    d.digits = mant;
    d.exp10 = ex + 1;
    return d;
}

std::string NonFiniteText(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

}  // namespace

std::string xFloatToStr(double s) {
    if (!std::isfinite(s)) return NonFiniteText(s);
    DecimalDigits d = ToDecimal15(s);
    // Zero of either sign writes "0".
    if (d.digits.empty()) return "0";
    std::string r = d.negative ? "-" : "";
    int sciExp = d.exp10 - 1;
    // Plain notation is used for decimal exponents -5 to 14 and E notation outside them: 0.0000125
    // gives "0.0000125", 0.00000125 gives "1.25E-6" and 1e15 gives "1E15".
    if (sciExp < -5 || sciExp >= 15) {
        r += d.digits[0];
        if (d.digits.size() > 1) r += "." + d.digits.substr(1);
        r += "E" + std::to_string(sciExp);
        return r;
    }
    if (d.exp10 <= 0) {
        r += "0." + std::string(static_cast<std::size_t>(-d.exp10), '0') + d.digits;
    } else if (static_cast<std::size_t>(d.exp10) >= d.digits.size()) {
        r += d.digits + std::string(static_cast<std::size_t>(d.exp10) - d.digits.size(), '0');
    } else {
        r += d.digits.substr(0, static_cast<std::size_t>(d.exp10)) + "." +
             d.digits.substr(static_cast<std::size_t>(d.exp10));
    }
    return r;
}

std::optional<double> ParseNumber(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    // Only spaces are trimmed; a tab left at either end makes the text unreadable.
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    // One '+' is stripped because from_chars refuses it; "++1" and "+ 1" are still refused, and a
    // leading '-' is left to from_chars.
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == ' ') return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // The parse must use every character, so "1.5x" and "1,5" are refused, as is a value outside
    // double range such as "1e999".
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

double xStrToFloat(const std::string& s) {
    const std::optional<double> v = ParseNumber(s);
    if (!v) throw ConversionError("'" + s + "' is not a valid floating point value");
    return *v;
}

std::string FF(const std::string& formatting, double number) {
    std::size_t point = formatting.find('.');
    if (formatting.empty() || formatting.find('0') == std::string::npos) return xFloatToStr(number);
    if (!std::isfinite(number)) return NonFiniteText(number);
    int nd = 0;
    // The decimals are the '0's from the point on: "0.000" gives 3, and a pattern with no point
    // gives 0.
    if (point != std::string::npos)
        nd = static_cast<int>(std::count(formatting.begin() + static_cast<long>(point), formatting.end(), '0'));

    DecimalDigits d = ToDecimal15(number);
    // The visible decimal value (15 significant digits) rounded half away from zero on its text,
    // so that 1.0005 gives 1.001 and 2.5 gives 3 with the matching patterns.
    std::string all = d.digits;
    int pointPos = d.exp10;  // digits of `all` before the decimal point
    // A value below 0.1 gets leading zeros so the rounding digit exists: 0.0004 with "0.000"
    // becomes "0004" at pointPos 0, keeps "000" and prints "0.000".
    if (pointPos < 0) {
        all.insert(0, static_cast<std::size_t>(-pointPos), '0');
        pointPos = 0;
    }
    if (static_cast<int>(all.size()) < pointPos) all.append(static_cast<std::size_t>(pointPos) - all.size(), '0');
    const std::size_t keep = static_cast<std::size_t>(pointPos + nd);
    bool roundUp = false;
    if (all.size() > keep) {
        // Only the first dropped digit decides: 2.345 with "0.00" keeps "234", sees '5' and rounds
        // to "235", which prints "2.35".
        roundUp = all[keep] >= '5';
        all.resize(keep);
    } else {
        all.append(keep - all.size(), '0');
    }
    if (roundUp) {
        std::size_t i = all.size();
        while (i > 0 && all[i - 1] == '9') all[--i] = '0';
        if (i > 0) {
            ++all[i - 1];
        } else {
            all.insert(all.begin(), '1');
            ++pointPos;
        }
    }
    std::string intPart = all.substr(0, static_cast<std::size_t>(pointPos));
    std::string fracPart = all.substr(static_cast<std::size_t>(pointPos));
    if (intPart.empty()) intPart = "0";
    bool allZero = std::all_of(all.begin(), all.end(), [](char ch) { return ch == '0'; });
    // A result that rounds to zero gets no minus: -0.0004 with "0.000" gives "0.000".
    std::string r = (d.negative && !allZero) ? "-" : "";
    r += intPart;
    if (nd > 0) r += "." + fracPart;
    return r;
}

std::string FormatString(const std::string& source, const std::string& formatting) {
    return FF(formatting, xStrToFloat(source));
}

void DecForm(int ndd, std::string& pattern) {
    if (ndd >= 1 && ndd <= 7) pattern = "0." + std::string(static_cast<std::size_t>(ndd), '0');
}

int CoordDecimals(const std::string& a) {
    std::size_t p = a.find('.');
    if (p == std::string::npos) return static_cast<int>(a.size());
    return static_cast<int>(a.size() - p - 1);
}

int Decimals(const Model& m) {
    int best = 0;
    // The coordinates as the file gives them: the asymmetric-unit rows of the site table when it
    // holds them (the records' positions may have been moved onto special positions since).
    const std::size_t asym = static_cast<std::size_t>(std::max(0, m.AClength + m.AAlength));
    if (asym > 0 && m.SiteTable.size() > asym) {
        bool readable = true;
        int fromRows = 0;
        for (std::size_t i = 1; i <= asym && readable; ++i) {
            for (std::size_t c = 5; c <= 7; ++c) {
                try {
                    // Each cell is read and rewritten as general text, so trailing zeros drop out
                    // of the count: "0.12500" counts 3.
                    fromRows = std::max(fromRows, CoordDecimals(xFloatToStr(xStrToFloat(m.SiteTable[i][c]))));
                } catch (const ConversionError&) {
                    // One unreadable cell, such as a value still carrying an esd like "0.123(4)",
                    // drops the whole table, and the records are scanned instead.
                    readable = false;
                    break;
                }
            }
        }
        if (readable) return fromRows;
    }
    auto scan = [&best](const TAtoms& r) {
        // Record values are counted in their 15-digit general text: a stored 1/3 writes
        // "0.333333333333333" and counts 15.
        for (double v : {r.X, r.Y, r.Z}) best = std::max(best, CoordDecimals(xFloatToStr(v)));
    };
    for (int i = 1; i <= m.AClength; ++i) scan(m.AC[i]);
    for (int i = 1; i <= m.AAlength; ++i) scan(m.AA[i]);
    return best;
}

bool Equal(double a, double b) { return std::fabs(a - b) < 0.0001; }

bool EqualCoords(const std::string& a, const std::string& b) {
    auto decimalsAfterPoint = [](const std::string& s) {
        std::size_t p = s.find('.');
        return p == std::string::npos ? 0 : static_cast<int>(s.size() - p - 1);
    };
    int nda = decimalsAfterPoint(a);
    int ndb = decimalsAfterPoint(b);
    std::string pa = a, pb = b;
    if (nda < ndb) pa += std::string(static_cast<std::size_t>(ndb - nda), '0');
    if (ndb < nda) pb += std::string(static_cast<std::size_t>(nda - ndb), '0');
    // Tolerance by the decimals of the first text: a little more than the rounding of the text.
    static constexpr double kTolerance[8] = {0.1, 0.1, 0.01, 0.001, 0.0002, 0.00002, 0.000002, 0.0000002};
    // The tolerance follows the first text only, so argument order can matter: "0.333" against
    // "0.3333" uses 0.001 and passes, while the swapped call uses 0.0002 and fails.
    double tol = kTolerance[std::clamp(nda, 0, 7)];
    return std::fabs(xStrToFloat(pa) - xStrToFloat(pb)) < tol;
}

// ----- chemical symbols and charges -----

std::string GetSymbol(const std::string& c) {
    std::string r;
    for (char ch : c) {
        // Drops digits, '.', ',', ' ' and signs, and every other character stays: "Si4+" gives
        // "Si" and "O2-" gives "O".
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == ',' || ch == ' ' || ch == '+' ||
            ch == '-')
            continue;
        r += ch;
    }
    return r;
}

bool ValidSymbol(const std::string& c) {
    // The match is exact and case-sensitive, so "si" is not valid.
    for (const char* e : kElements)
        if (c == e) return true;
    return false;
}

std::string GetCharge(const std::string& c, std::string& Sgn, std::string& Charge) {
    Sgn = c.find('-') != std::string::npos ? "-" : "+";
    std::string digitText;
    for (char ch : c)
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == ',' || ch == ' ') digitText += ch;
    // The charge is the digits, points, commas and blanks; a sign without digits means 1, and no
    // sign with no digits gives 9.999: "Na+" gives "1.000", "O2-" gives "-2.000" and "Si" gives
    // "9.999".
    if (!digitText.empty())
        Charge = digitText;
    else if (c.find('+') != std::string::npos || c.find('-') != std::string::npos)
        Charge = "1";
    else
        Charge = "9.999";
    // Sgn is left as "" for a positive charge, so callers get either "-" or nothing.
    if (Sgn == "+") Sgn = "";
    return Sgn + FormatString(Charge, "0.000");
}

std::string OrderSymbols(const std::string& c, char separator) {
    if (c.find(separator) == std::string::npos) return c;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = c.find(separator, start);
        parts.push_back(c.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    // Parts are sorted ignoring case, and of any duplicates ignoring case the first in input order
    // stays: "Si,Al,si" gives "Al,Si"; an empty part from a doubled separator sorts first.
    SortCaseInsensitive(parts, true);
    std::string r;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) r += separator;
        r += parts[i];
    }
    return r;
}

void ParaSymbols(Model& m) {
    // Wraps every symbol in parentheses, including the GACLength and GAALength records that follow
    // the asymmetric ones, to make keys such as "(Si)"; a second call gives "((Si))".
    for (int i = 1; i <= m.AClength + m.GACLength; ++i)
        m.AC[i].AtomSymbol = "(" + m.AC[i].AtomSymbol + ")";
    for (int i = 1; i <= m.AAlength + m.GAALength; ++i)
        m.AA[i].AtomSymbol = "(" + m.AA[i].AtomSymbol + ")";
}

}  // namespace quarzel
