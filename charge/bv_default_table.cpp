// Built-in bond-valence parameter table, used when no parameter file is found.
#include "charge/bv_default_table.hpp"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "charge/bond_valence.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

// Element parameters r (Å) and c of N. E. Brese & M. O'Keeffe, "Bond-valence parameters for
// solids", Acta Cryst. B47 (1991) 192-197; one element per line.
const std::vector<BVElementParm> kBreseOKeeffe = {
    {"Ag", 1.12, 1.42},
    {"Al", 1.13, 1.47},
    {"As", 1.21, 2.23},
    {"B", 0.79, 1.6},
    {"Ba", 1.88, 0.97},
    {"Be", 0.81, 1.47},
    {"Bi", 1.54, 1.67},
    {"Br", 1.13, 2.58},
    {"C", 0.78, 2.0},
    {"Ca", 1.5, 1.04},
    {"Cd", 1.28, 1.46},
    {"Ce", 1.68, 1.08},
    {"Cl", 0.99, 2.74},
    {"Co", 1.09, 1.7},
    {"Cr", 1.16, 1.56},
    {"Cs", 2.05, 0.86},
    {"Cu", 0.87, 1.75},
    {"Dy", 1.54, 1.1},
    {"Er", 1.51, 1.11},
    {"Eu", 1.62, 1.01},
    {"F", 0.58, 3.98},
    {"Fe", 1.16, 1.64},
    {"Ga", 1.14, 1.82},
    {"Gd", 1.58, 1.11},
    {"Ge", 1.21, 1.51},
    {"H", 0.38, 0.89},
    {"Hf", 1.42, 1.23},
    {"Hg", 1.32, 1.44},
    {"Ho", 1.53, 1.1},
    {"I", 1.33, 2.38},
    {"In", 1.34, 1.49},
    {"Ir", 1.37, 1.55},
    {"K", 1.73, 0.91},
    {"La", 1.71, 1.08},
    {"Li", 1.0, 0.97},
    {"Lu", 1.47, 1.14},
    {"Mg", 1.21, 1.23},
    {"Mn", 1.17, 1.6},
    {"Mo", 1.37, 1.3},
    {"N", 0.72, 2.61},
    {"Na", 1.36, 1.01},
    {"Nb", 1.4, 1.23},
    {"Nd", 1.64, 1.07},
    {"Ni", 1.04, 1.75},
    {"O", 0.63, 3.15},
    {"P", 1.09, 1.96},
    {"Pb", 1.53, 1.55},
    {"Pd", 1.11, 1.35},
    {"Pr", 1.66, 1.07},
    {"Rb", 1.84, 0.89},
    {"Re", 1.37, 1.46},
    {"Rh", 1.18, 1.54},
    {"Ru", 1.21, 1.42},
    {"S", 1.03, 2.35},
    {"Sb", 1.41, 1.72},
    {"Sc", 1.34, 1.2},
    {"Se", 1.18, 2.51},
    {"Si", 1.12, 1.58},
    {"Sm", 1.61, 1.07},
    {"Sn", 1.37, 1.72},
    {"Sr", 1.66, 0.99},
    {"Ta", 1.39, 1.33},
    {"Tb", 1.56, 1.1},
    {"Te", 1.4, 2.72},
    {"Th", 1.7, 1.11},
    {"Ti", 1.27, 1.32},
    {"Tl", 1.62, 1.44},
    {"Tm", 1.5, 1.11},
    {"U", 1.59, 1.22},
    {"V", 1.21, 1.45},
    {"W", 1.38, 1.4},
    {"Y", 1.52, 1.11},
    {"Yb", 1.49, 1.06},
    {"Zn", 1.07, 1.66},
    {"Zr", 1.43, 1.22},
};

// B of every pair: the universal value of Brown & Altermatt (1985) used by Brese & O'Keeffe.
constexpr double kUniversalB = 0.37;

// Species offered on the anion side of the table, and the valences generated for each side.
const char* const kAnionElements[] = {"H", "B", "C", "N", "O", "F", "P", "S", "Cl", "As", "Se",
                                      "Br", "Sb", "Te", "I"};
constexpr int kMaxCationValence = 8;
constexpr int kMaxAnionValence = 4;

const BVElementParm* FindElement(const std::string& symbol) {
    for (const auto& e : kBreseOKeeffe)
        if (symbol == e.symbol) return &e;
    return nullptr;
}

std::vector<std::string> BuildTable() {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(kBVParmFirstLine) + 40000);
    lines.push_back("# Built-in bond-valence parameters of this program.");
    lines.push_back("# R0 from the element parameters r and c of N. E. Brese & M. O'Keeffe,");
    lines.push_back("# Acta Cryst. B47 (1991) 192-197: R0 = r1 + r2 - r1*r2*(sqrt(c1)-sqrt(c2))^2/(c1*r1+c2*r2);");
    lines.push_back("# B = 0.37 A for every pair. Columns: cation, valence, anion, valence, R0, B, reference.");
    while (static_cast<int>(lines.size()) < kBVParmFirstLine) lines.push_back("#");
    // The numbers of a pair do not depend on the valences: formatted once per pair.
    const std::string tail = "   " + FF("0.000", kUniversalB) + "   bo91";
    std::vector<std::string> r0Text(std::size(kAnionElements));
    for (const auto& cat : kBreseOKeeffe) {
        for (std::size_t a = 0; a < std::size(kAnionElements); ++a) {
            double r0 = 0;
            r0Text[a] = BreseOKeeffeR0(cat.symbol, kAnionElements[a], r0) ? "   " + FF("0.000", r0) + tail : "";
        }
        for (int vc = 1; vc <= kMaxCationValence; ++vc) {
            for (std::size_t a = 0; a < std::size(kAnionElements); ++a) {
                if (r0Text[a].empty()) continue;
                // The search key ends with the anion valence unpadded: the key of an empty
                // valence is the common start of the pair's keys.
                const std::string start = BVSearchKey(cat.symbol, std::to_string(vc), kAnionElements[a], "");
                for (int va = 1; va <= kMaxAnionValence; ++va) {
                    const std::string valence = "-" + std::to_string(va);
                    std::string& line = lines.emplace_back();
                    line.reserve(start.size() + valence.size() + r0Text[a].size());
                    line += start;
                    line += valence;
                    line += r0Text[a];
                }
            }
        }
    }
    return lines;
}

}  // namespace

bool BreseOKeeffeR0(const std::string& cation, const std::string& anion, double& r0) {
    const BVElementParm* c = FindElement(cation);
    const BVElementParm* a = FindElement(anion);
    if (c == nullptr || a == nullptr) return false;
    const double d = std::sqrt(c->c) - std::sqrt(a->c);
    r0 = c->r + a->r - c->r * a->r * d * d / (c->c * c->r + a->c * a->r);
    return true;
}

const std::vector<std::string>& DefaultBVTableLines() {
    // Built on first use (thread-safe initialisation) and never changed afterwards.
    static const std::vector<std::string> table = BuildTable();
    return table;
}

}  // namespace quarzel
