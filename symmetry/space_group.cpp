// Symmetry operators from a space-group name, through gemmi's space-group table.
#include "symmetry/space_group.hpp"

#include <gemmi/symmetry.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>

#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

const std::string kTypoQuote = "\xE2\x80\x99";

// The value without surrounding blanks and without the quotes that enclose it. A quote inside
// stays: the Hall symbol '-P 3 2"' ends with a double prime, which is part of the symbol.
std::string Trimmed(std::string s) {
    for (const std::string& q : {std::string("\xE2\x80\x98"), kTypoQuote}) {
        for (std::size_t p; (p = s.find(q)) != std::string::npos;) s.erase(p, q.size());
    }
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto strip = [&] {
        while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
        std::size_t b = 0;
        while (b < s.size() && blank(static_cast<unsigned char>(s[b]))) ++b;
        s.erase(0, b);
    };
    strip();
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) {
        s = s.substr(1, s.size() - 2);
        strip();
    } else if (s.size() == 1 && (s[0] == '\'' || s[0] == '"')) {
        s.clear();
    }
    return s;
}

bool IsUnknownValue(const std::string& s) { return s.empty() || s == "?" || s == "."; }

// A Hermann-Mauguin symbol in the form gemmi reads: underscores of screw axes dropped, an origin
// choice "S"/"Z" or an axes letter "H"/"R" written after a blank (or in parentheses) as ":1",
// ":2", ":H", ":R".
std::string Normalised(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '_'), s.end());
    // A remark in braces, such as "R 3 c {rhombohedral axes}", names the axes.
    if (const std::size_t open = s.find('{'); open != std::string::npos) {
        const std::string remark = AsciiLower(s.substr(open));
        s = Trimmed(s.substr(0, open));
        if (remark.find("rhombohedral") != std::string::npos) s += ":R";
        else if (remark.find("hexagonal") != std::string::npos) s += ":H";
    }
    for (char& c : s) {
        if (c == '\t') c = ' ';
    }
    // "(S)" / "(Z)" / "(H)" / "(R)" at the end, as some files write them.
    if (s.size() >= 3 && s.back() == ')' && s[s.size() - 3] == '(') {
        s = s.substr(0, s.size() - 3) + " " + s[s.size() - 2];
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t colon = s.find(':');
    std::string setting;
    if (colon != std::string::npos) {
        setting = Trimmed(s.substr(colon + 1));
        s = Trimmed(s.substr(0, colon));
    } else if (s.size() > 2 && s[s.size() - 2] == ' ' && std::string("HRSZhrsz").find(s.back()) != std::string::npos &&
               s.find(' ') < s.size() - 2) {
        setting = std::string(1, s.back());
        s = Trimmed(s.substr(0, s.size() - 2));
    }
    if (setting.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(setting[0])));
        if (c == 'S') setting = "1";
        else if (c == 'Z') setting = "2";
        else setting = std::string(1, c);
    }
    return setting.empty() ? s : s + ":" + setting;
}

bool RhombohedralAxes(double alpha, double gamma);

// A cell with right angles alpha and beta and gamma = 120 degrees has hexagonal axes.
bool HexagonalAxes(double alpha, double gamma) {
    return std::abs(alpha - 90) < 0.01 && std::abs(gamma - 120) < 0.01;
}

// An R group in the axes the cell has: a symbol that names the other axes ("R 3 c {rhombohedral
// axes}" above a hexagonal cell) would place every atom wrongly. The hexagonal and the
// rhombohedral setting of an R group follow each other in gemmi's table.
const gemmi::SpaceGroup* AxesOfCell(const gemmi::SpaceGroup* sg, double alpha, double gamma) {
    if (sg->ext == 'R' && HexagonalAxes(alpha, gamma)) return sg - 1;
    if (sg->ext == 'H' && RhombohedralAxes(alpha, gamma)) return sg + 1;
    return sg;
}

const gemmi::SpaceGroup* FindByName(const std::string& symbol, double alpha, double gamma) {
    const std::string name = Normalised(Trimmed(symbol));
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return nullptr;
    if (const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(name, alpha, gamma)) return AxesOfCell(sg, alpha, gamma);
    // The older cubic spelling without the bar: "F m 3 m" for "F m -3 m", "Ia3d" for "I a -3 d".
    const std::size_t three = name.find('3');
    if (three != std::string::npos && (three == 0 || name[three - 1] != '-')) {
        const std::string barred = name.substr(0, three) + "-" + name.substr(three);
        if (const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(barred, alpha, gamma)) {
            if (sg->number >= 200) return sg;
        }
    }
    return nullptr;
}

// A cell with three equal angles other than 90 degrees has rhombohedral axes.
bool RhombohedralAxes(double alpha, double gamma) {
    return alpha > 0 && gamma > 0 && std::abs(alpha - 90) > 0.01 && gamma < 1.125 * alpha;
}

const gemmi::SpaceGroup* FindByNumber(const std::string& text, double alpha, double gamma) {
    const std::string t = Trimmed(text);
    if (t.empty()) return nullptr;
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || n < 1 || n > 230) return nullptr;
    const gemmi::SpaceGroup* sg = nullptr;
    try {
        sg = &gemmi::get_spacegroup_reference_setting(static_cast<int>(n));
    } catch (const std::exception&) {
        return nullptr;
    }
    // The hexagonal and the rhombohedral setting of an R group follow each other in the table.
    if (sg->ext == 'H' && RhombohedralAxes(alpha, gamma)) ++sg;
    return sg;
}

std::vector<std::string> OperatorTexts(const gemmi::GroupOps& ops) {
    std::vector<std::string> texts;
    for (gemmi::Op op : ops) {
        std::string t = op.wrap().triplet();
        if (t == "x,y,z") continue;
        if (std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
    }
    texts.insert(texts.begin(), "x,y,z");
    return texts;
}

std::string Caption(const gemmi::SpaceGroup& sg) {
    std::string s = sg.hm;
    if (sg.ext == 'H' || sg.ext == 'R' || sg.ext == '1' || sg.ext == '2') s += std::string(" :") + sg.ext;
    return s;
}

}  // namespace

SpaceGroupOperators OperatorsFromSpaceGroup(const SpaceGroupNames& names) {
    SpaceGroupOperators r;
    const std::string hall = Trimmed(names.hall);
    const std::string hm = Trimmed(names.hermannMauguin);
    const std::string number = Trimmed(names.number);
    if (!IsUnknownValue(hall)) {
        try {
            r.operators = OperatorTexts(gemmi::symops_from_hall(hall.c_str()));
            r.found = true;
            r.source = "Hall symbol " + hall;
            return r;
        } catch (const std::exception&) {
            r.unknown = "Hall symbol " + hall;
        }
    }
    if (!IsUnknownValue(hm)) {
        if (const gemmi::SpaceGroup* sg = FindByName(hm, names.alpha, names.gamma)) {
            r.operators = OperatorTexts(sg->operations());
            r.found = true;
            r.source = "space-group symbol " + Caption(*sg);
            r.unknown.clear();
            return r;
        }
        if (r.unknown.empty()) r.unknown = "space-group symbol " + hm;
    }
    if (!IsUnknownValue(number)) {
        if (const gemmi::SpaceGroup* sg = FindByNumber(number, names.alpha, names.gamma)) {
            r.operators = OperatorTexts(sg->operations());
            r.found = true;
            r.source = "space-group number " + number + " (" + Caption(*sg) + ")";
            r.unknown.clear();
            return r;
        }
        if (r.unknown.empty()) r.unknown = "space-group number " + number;
    }
    return r;
}

}  // namespace quarzel
