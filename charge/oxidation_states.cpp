// Oxidation states from bond valences (see docs/how-quarzel-computes.md, "Oxidation states
// assigned from bond valences").
#include "charge/oxidation_states.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <span>

#include "charge/bond_valence.hpp"
#include "charge/bv_default_table.hpp"
#include "model/text_helpers.hpp"
#include "symmetry/calc_express.hpp"

namespace quarzel {

namespace {

struct ElementData {
    const char* symbol;
    double en;               // Pauling electronegativity
    std::vector<int> states; // common oxidation states, most common first
};

// Common oxidation states (Greenwood & Earnshaw, "Chemistry of the Elements", the states met in
// inorganic crystal structures; negative states for the elements that form anions) and Pauling
// electronegativities (CRC Handbook).
const std::vector<ElementData>& Elements() {
    static const std::vector<ElementData> table = {
        {"H", 2.20, {1, -1}},     {"Li", 0.98, {1}},        {"Be", 1.57, {2}},
        {"B", 2.04, {3}},         {"C", 2.55, {4, -4}},     {"N", 3.04, {-3, 5, 3}},  {"O", 3.44, {-2}},
        {"F", 3.98, {-1}},        {"Na", 0.93, {1}},        {"Mg", 1.31, {2}},        {"Al", 1.61, {3}},
        {"Si", 1.90, {4, -4}},    {"P", 2.19, {5, 3, -3}},  {"S", 2.58, {-2, 6, 4, -1}},
        {"Cl", 3.16, {-1, 7, 5}}, {"K", 0.82, {1}},         {"Ca", 1.00, {2}},        {"Sc", 1.36, {3}},
        {"Ti", 1.54, {4, 3, 2}},     {"V", 1.63, {5, 4, 3, 2}},   {"Cr", 1.66, {3, 6, 2}},  {"Mn", 1.55, {2, 3, 4, 7}},
        {"Fe", 1.83, {2, 3}},     {"Co", 1.88, {2, 3}},     {"Ni", 1.91, {2, 3}},     {"Cu", 1.90, {2, 1, 3}},
        {"Zn", 1.65, {2}},        {"Ga", 1.81, {3}},        {"Ge", 2.01, {4, 2}},     {"As", 2.18, {5, 3, -3}},
        {"Se", 2.55, {-2, 4, 6}}, {"Br", 2.96, {-1, 5}},    {"Rb", 0.82, {1}},        {"Sr", 0.95, {2}},
        {"Y", 1.22, {3}},         {"Zr", 1.33, {4}},        {"Nb", 1.60, {5, 4, 3, 2}},     {"Mo", 2.16, {6, 4}},
        {"Tc", 1.90, {7, 4}},     {"Ru", 2.20, {4, 3}},     {"Rh", 2.28, {3}},        {"Pd", 2.20, {2, 4}},
        {"Ag", 1.93, {1, 3}},        {"Cd", 1.69, {2}},        {"In", 1.78, {3}},        {"Sn", 1.96, {4, 2}},
        {"Sb", 2.05, {3, 5, -3}}, {"Te", 2.10, {-2, 4, 6}}, {"I", 2.66, {-1, 5, 7}},  {"Cs", 0.79, {1}},
        {"Ba", 0.89, {2}},        {"La", 1.10, {3}},        {"Ce", 1.12, {3, 4}},     {"Pr", 1.13, {3}},
        {"Nd", 1.14, {3}},        {"Pm", 1.13, {3}},        {"Sm", 1.17, {3, 2}},        {"Eu", 1.20, {3, 2}},
        {"Gd", 1.20, {3}},        {"Tb", 1.10, {3}},        {"Dy", 1.22, {3}},        {"Ho", 1.23, {3}},
        {"Er", 1.24, {3}},        {"Tm", 1.25, {3}},        {"Yb", 1.10, {3, 2}},        {"Lu", 1.27, {3}},
        {"Hf", 1.30, {4}},        {"Ta", 1.50, {5}},        {"W", 2.36, {6, 4}},      {"Re", 1.90, {7, 4, 6}},
        {"Os", 2.20, {4, 8}},     {"Ir", 2.20, {4, 3}},     {"Pt", 2.28, {2, 4}},     {"Au", 2.54, {1, 3}},
        {"Hg", 2.00, {2, 1}},     {"Tl", 1.62, {1, 3}},     {"Pb", 2.33, {2, 4}},     {"Bi", 2.02, {3, 5}},
        {"Th", 1.30, {4}},        {"Pa", 1.50, {5}},        {"U", 1.38, {6, 4}},      {"Np", 1.36, {5}},
        {"Pu", 1.28, {4}},        {"Ac", 1.10, {3}},        {"Am", 1.30, {3}},        {"Cm", 1.30, {3}},
        // The hydroxyl group, which some files write as one atom.
        {"OH", 3.44, {-1}},
    };
    return table;
}

const ElementData* Find(const std::string& element) {
    for (const ElementData& e : Elements()) {
        if (element == e.symbol) return &e;
    }
    return nullptr;
}

// Bond-valence parameters of a cation-anion pair at the given states.
class ParameterSource {
public:
    explicit ParameterSource(const std::vector<std::string>& lines)
        : lines_(lines.empty() ? DefaultBVTableLines() : lines) {}

    // R0 and b; false when neither the table nor the element parameters know the pair.
    bool Find(const std::string& cation, int vc, const std::string& anionElement, int vaElement, double& r0, double& b) {
        // A hydroxyl group written as one atom bonds as its oxygen.
        const bool hydroxyl = anionElement == "OH";
        const std::string anion = hydroxyl ? "O" : anionElement;
        const int va = hydroxyl ? -2 : vaElement;
        const auto key = std::make_tuple(cation, vc, anion, va);
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            std::array<double, 3> value{0, 0, 0};
            for (const std::string& v : {std::to_string(vc), std::string("9")}) {
                const int idx = FindBVLine(lines_, BVSearchKey(cation, v, anion, std::to_string(va)));
                if (idx < 0) continue;
                try {
                    const std::string& line = lines_[static_cast<std::size_t>(idx)];
                    value = {1, xStrToFloat(GetCol(' ', line, 4)), xStrToFloat(GetCol(' ', line, 5))};
                    if (value[2] > 0) break;
                } catch (const ConversionError&) {
                }
                value = {0, 0, 0};
            }
            double r = 0;
            if (value[0] == 0 && BreseOKeeffeR0(cation, anion, r)) value = {1, r, 0.37};
            it = cache_.emplace(key, value).first;
        }
        if (it->second[0] == 0) return false;
        r0 = it->second[1];
        b = it->second[2];
        return true;
    }

private:
    const std::vector<std::string>& lines_;
    std::map<std::tuple<std::string, int, std::string, int>, std::array<double, 3>> cache_;
};

using Vec = std::array<double, 3>;

// Fractional-to-Cartesian matrix (columns a, b, c) and its inverse.
struct Metric {
    double m[3][3]{};
    double inv[3][3]{};
    bool ok = false;
    Vec Cart(const Vec& f) const {
        Vec r{};
        for (int i = 0; i < 3; ++i) r[i] = m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2];
        return r;
    }
};

Metric MakeMetric(const OxidationCell& c) {
    Metric g;
    const double d = std::numbers::pi / 180;
    const double ca = std::cos(c.alpha * d), cb = std::cos(c.beta * d), cg = std::cos(c.gamma * d),
                 sg = std::sin(c.gamma * d);
    const double cx = cb, cy = (ca - cb * cg) / sg, cz2 = 1 - cx * cx - cy * cy;
    if (c.a <= 0 || c.b <= 0 || c.c <= 0 || std::fabs(sg) < 1e-6 || cz2 <= 1e-9) return g;
    const double cols[3][3] = {{c.a, 0, 0}, {c.b * cg, c.b * sg, 0}, {c.c * cx, c.c * cy, c.c * std::sqrt(cz2)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.m[i][j] = cols[j][i];
    const double (&m)[3][3] = g.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            g.inv[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    g.ok = true;
    return g;
}

struct Neighbour {
    std::size_t species;
    double distance;
};

constexpr double kNeighbourCutoff = 4.5;  // Angstrom; bonds beyond carry < 0.01 v.u. for every pair met

double Reduced(double v) {
    v -= std::floor(v);
    return v >= 1 ? 0 : v;
}

// Positions in the cell of every species and the neighbours of each within the cutoff.
bool Neighbours(const std::vector<OxidationSpecies>& sp, const OxidationCell& cell, std::vector<int>& multiplicity,
                std::vector<std::vector<Neighbour>>& out, std::string& error) {
    const Metric g = MakeMetric(cell);
    if (!g.ok) {
        error = "the cell is not valid";
        return false;
    }
    std::vector<std::array<TCalcExpress, 3>> ops(cell.operators.size());
    for (std::size_t o = 0; o < cell.operators.size(); ++o) {
        const std::string text = ElimBlanks(cell.operators[o]);
        std::size_t start = 0;
        for (int c = 0; c < 3; ++c) {
            const std::size_t comma = text.find(',', start);
            if ((c < 2) == (comma == std::string::npos)) {
                error = "the operator " + text + " cannot be read";
                return false;
            }
            ops[o][c].init(text.substr(start, c < 2 ? comma - start : std::string::npos));
            ops[o][c].SetVariables({"x", "y", "z"});
            if (ops[o][c].Err()) {
                error = "the operator " + text + " cannot be read";
                return false;
            }
            start = comma + 1;
        }
    }
    if (ops.empty()) {
        ops.resize(1);
        for (int c = 0; c < 3; ++c) {
            ops[0][c].init(std::string(1, "xyz"[c]));
            ops[0][c].SetVariables({"x", "y", "z"});
        }
    }
    auto samePlace = [&](const Vec& f, const Vec& p) {
        Vec dd{};
        for (int c = 0; c < 3; ++c) dd[c] = f[c] - p[c] - std::round(f[c] - p[c]);
        const Vec cart = g.Cart(dd);
        return std::sqrt(cart[0] * cart[0] + cart[1] * cart[1] + cart[2] * cart[2]) < 0.01;
    };
    std::vector<Vec> own(sp.size());
    for (std::size_t i = 0; i < sp.size(); ++i) own[i] = {Reduced(sp[i].x), Reduced(sp[i].y), Reduced(sp[i].z)};
    // Every position of every species. A file that lists more than the asymmetric unit gives
    // positions that another row's operators also give: each position counts once, for the row
    // that names it (or the first that reaches it); rows at one position (a mixed site) share it.
    std::vector<std::vector<Vec>> positions(sp.size());
    for (std::size_t i = 0; i < sp.size(); ++i) {
        const double xyz[3] = {own[i][0], own[i][1], own[i][2]};
        for (const auto& op : ops) {
            Vec f{};
            for (int c = 0; c < 3; ++c) f[c] = Reduced(op[c].calc(std::span<const double>(xyz, 3), 2));
            bool seen = false;
            for (const Vec& p : positions[i]) seen = seen || samePlace(f, p);
            for (std::size_t j = 0; j < sp.size() && !seen; ++j) {
                if (j == i || samePlace(own[j], own[i])) continue;
                if (samePlace(f, own[j])) seen = true;
                if (j < i)
                    for (const Vec& p : positions[j]) seen = seen || samePlace(f, p);
            }
            if (!seen) positions[i].push_back(f);
            if (positions[i].size() > 20000) {
                error = "the cell holds too many positions";
                return false;
            }
        }
    }
    multiplicity.assign(sp.size(), 0);
    for (std::size_t i = 0; i < sp.size(); ++i) multiplicity[i] = static_cast<int>(positions[i].size());
    int range[3];
    for (int c = 0; c < 3; ++c) {
        const double recip = std::sqrt(g.inv[c][0] * g.inv[c][0] + g.inv[c][1] * g.inv[c][1] + g.inv[c][2] * g.inv[c][2]);
        range[c] = static_cast<int>(std::ceil(kNeighbourCutoff * recip + 0.5));
    }
    out.assign(sp.size(), {});
    for (std::size_t i = 0; i < sp.size(); ++i) {
        const Vec& fi = own[i];
        for (std::size_t j = 0; j < sp.size(); ++j) {
            for (const Vec& p : positions[j]) {
                Vec base{};
                for (int c = 0; c < 3; ++c) base[c] = p[c] - fi[c] - std::round(p[c] - fi[c]);
                for (int u = -range[0]; u <= range[0]; ++u)
                    for (int v = -range[1]; v <= range[1]; ++v)
                        for (int w = -range[2]; w <= range[2]; ++w) {
                            const Vec cart = g.Cart({base[0] + u, base[1] + v, base[2] + w});
                            const double d = std::sqrt(cart[0] * cart[0] + cart[1] * cart[1] + cart[2] * cart[2]);
                            if (d > 0.3 && d <= kNeighbourCutoff) out[i].push_back({j, d});
                        }
            }
        }
    }
    return true;
}

struct Problem {
    const std::vector<OxidationSpecies>& sp;
    const std::vector<std::vector<Neighbour>>& nb;
    std::vector<double> weight;  // multiplicity x occupancy
    ParameterSource& parms;
};

// Bond-valence sum of species i at state vi, the counter-ions' states given by state().
template <class StateOf>
bool Bvs(Problem& p, std::size_t i, int vi, const StateOf& state, double& sum) {
    sum = 0;
    const bool cation = vi > 0;
    for (const Neighbour& n : p.nb[i]) {
        const int vj = state(n.species);
        if (vj == 0 || (vj > 0) == cation) continue;
        const std::string& ci = cation ? p.sp[i].element : p.sp[n.species].element;
        const std::string& an = cation ? p.sp[n.species].element : p.sp[i].element;
        double r0 = 0, b = 0;
        if (!p.parms.Find(ci, cation ? vi : vj, an, cation ? vj : vi, r0, b)) return false;
        sum += p.sp[n.species].occupancy * std::exp((r0 - n.distance) / b);
    }
    return true;
}

// Charge units for neutrality: states x weight in thousandths.
long Units(double weight, int state) { return std::lround(weight * 1000.0) * state; }

struct Candidate {
    double cost = std::numeric_limits<double>::infinity();
    std::vector<int> states;
};

// Assignments kept per charge sum: rows of one element at one position can swap their states
// without making another assignment, so more than two are needed to find the runner-up.
constexpr std::size_t kKeep = 4;

// The best neutral assignments of the unknown cations for fixed anion states (k-best dynamic
// programme over the charge sum). states holds the anion and known states; 0 for the unknown cations.
std::vector<Candidate> BestCations(Problem& p, const std::vector<int>& fixed, const std::vector<std::size_t>& unknown,
                                   long tolerance, std::string& error) {
    struct Entry {
        double cost;
        long prevSum;
        int prevRank;
        int state;
    };
    long fixedSum = 0;
    for (std::size_t i = 0; i < p.sp.size(); ++i)
        if (fixed[i] != 0) fixedSum += Units(p.weight[i], fixed[i]);
    // Per unknown cation and candidate: its cost.
    std::vector<std::vector<std::pair<int, double>>> options(unknown.size());
    auto stateOf = [&](std::size_t j) { return fixed[j]; };
    for (std::size_t u = 0; u < unknown.size(); ++u) {
        const std::size_t i = unknown[u];
        std::vector<int> unfitted;  // candidates without bond-valence parameters
        for (int v : CommonOxidationStates(p.sp[i].element)) {
            if (v <= 0) continue;
            double s = 0;
            if (!Bvs(p, i, v, stateOf, s)) {
                unfitted.push_back(v);
                continue;
            }
            options[u].push_back({v, p.weight[i] * (s - v) * (s - v)});
        }
        // A cation none of whose states has parameters: the bond valences say nothing about it,
        // so neutrality alone chooses (and a tie is refused as any other).
        if (options[u].empty())
            for (int v : unfitted) options[u].push_back({v, 0.0});
        if (options[u].empty()) {
            error = "no common positive oxidation state is known for " + p.sp[i].element;
            return {};
        }
    }
    std::vector<std::map<long, std::vector<Entry>>> layers(unknown.size() + 1);
    layers[0][fixedSum] = {{0, 0, 0, 0}};
    for (std::size_t u = 0; u < unknown.size(); ++u) {
        auto& next = layers[u + 1];
        for (const auto& [sum, entries] : layers[u]) {
            for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
                for (const auto& [v, c] : options[u]) {
                    auto& slot = next[sum + Units(p.weight[unknown[u]], v)];
                    slot.push_back({entries[static_cast<std::size_t>(r)].cost + c, sum, r, v});
                    std::sort(slot.begin(), slot.end(), [](const Entry& a, const Entry& b) { return a.cost < b.cost; });
                    if (slot.size() > kKeep) slot.pop_back();
                }
            }
        }
        if (next.size() > 200000) {
            error = "too many combinations";
            return {};
        }
    }
    // The neutral sums (within the tolerance of the occupancies' rounding), best first.
    std::vector<std::pair<double, std::pair<long, int>>> ends;
    for (const auto& [sum, entries] : layers.back()) {
        if (std::labs(sum) > tolerance) continue;
        for (int r = 0; r < static_cast<int>(entries.size()); ++r) ends.push_back({entries[static_cast<std::size_t>(r)].cost, {sum, r}});
    }
    std::sort(ends.begin(), ends.end());
    std::vector<Candidate> out;
    for (std::size_t e = 0; e < ends.size() && e < kKeep; ++e) {
        Candidate c;
        c.cost = ends[e].first;
        c.states = fixed;
        long sum = ends[e].second.first;
        int rank = ends[e].second.second;
        for (std::size_t u = unknown.size(); u-- > 0;) {
            const Entry& en = layers[u + 1].at(sum)[static_cast<std::size_t>(rank)];
            c.states[unknown[u]] = en.state;
            sum = en.prevSum;
            rank = en.prevRank;
        }
        out.push_back(std::move(c));
    }
    return out;
}

// The assignment with the states of rows of one element at one position (a mixed-valence site
// written as two rows) in ascending order, so that swapped states compare equal.
std::vector<int> Canonical(const std::vector<OxidationSpecies>& sp, std::vector<int> states) {
    std::vector<bool> done(sp.size(), false);
    for (std::size_t i = 0; i < sp.size(); ++i) {
        if (done[i]) continue;
        std::vector<std::size_t> group;
        for (std::size_t j = i; j < sp.size(); ++j) {
            if (sp[j].element == sp[i].element && std::fabs(sp[j].x - sp[i].x) < 1e-4 && std::fabs(sp[j].y - sp[i].y) < 1e-4 &&
                std::fabs(sp[j].z - sp[i].z) < 1e-4 && sp[j].known == sp[i].known) {
                group.push_back(j);
                done[j] = true;
            }
        }
        std::vector<int> g;
        for (std::size_t j : group) g.push_back(states[j]);
        std::sort(g.begin(), g.end());
        for (std::size_t k = 0; k < group.size(); ++k) states[group[k]] = g[k];
    }
    return states;
}

// Partially occupied positions of one element closer than this are one site split in two (Å):
// they cannot both be occupied, so their occupancies add up (the program's split distance).
constexpr double kSplitDistance = 0.8;

// The charge, in thousandths, that the vacant part of every position of the cell would carry:
// Σ multiplicity × (1 − occupancy of the site) × |most common state| of its element, where the
// site's occupancy adds the rows at the position and the split partners within kSplitDistance.
long VacancyCharge(const std::vector<OxidationSpecies>& sp, const std::vector<int>& multiplicity,
                   const std::vector<std::vector<Neighbour>>& nb) {
    auto samePlace = [&](std::size_t i, std::size_t j) {
        return std::fabs(sp[j].x - sp[i].x) < 1e-4 && std::fabs(sp[j].y - sp[i].y) < 1e-4 && std::fabs(sp[j].z - sp[i].z) < 1e-4;
    };
    double charge = 0;
    std::vector<bool> done(sp.size(), false);
    for (std::size_t i = 0; i < sp.size(); ++i) {
        if (done[i]) continue;
        double occupancy = 0;
        int state = 0;
        std::set<std::string> elements;
        for (std::size_t j = i; j < sp.size(); ++j) {
            if (!samePlace(i, j)) continue;
            done[j] = true;
            occupancy += sp[j].occupancy;
            elements.insert(sp[j].element);
            const std::vector<int>& states = CommonOxidationStates(sp[j].element);
            const int q = sp[j].known ? static_cast<int>(std::lround(std::fabs(sp[j].charge)))
                                      : (states.empty() ? 0 : std::abs(states.front()));
            state = std::max(state, q);
        }
        if (occupancy >= 1) continue;
        std::set<std::size_t> partners;
        for (const Neighbour& n : nb[i]) {
            if (n.distance <= kSplitDistance && !samePlace(i, n.species) && sp[n.species].occupancy < 1 &&
                elements.count(sp[n.species].element) != 0 && partners.insert(n.species).second)
                occupancy += sp[n.species].occupancy;
        }
        if (occupancy < 1) charge += multiplicity[i] * (1 - occupancy) * state;
    }
    return std::lround(1000 * charge);
}

// Bond-valence sums of two sites of one element differ by less than this for no reason (v.u.).
constexpr double kBvsNoise = 0.1;

// Empty, or why the best assignment is not chemistry: two sites of one element whose states run
// against their bond-valence sums (the higher state on the site with the clearly lower sum).
// Neutrality forces this when a site holds a valence between two integers on average, as the
// octahedral site of magnetite written as one Fe row (2.5+): integer states cannot say it.
std::string InvertedStates(Problem& p, const std::vector<std::size_t>& unknown, const std::vector<int>& states) {
    auto stateOf = [&](std::size_t j) { return states[j]; };
    std::vector<double> bvs(p.sp.size(), -1);
    for (std::size_t i : unknown) {
        double s = 0;
        if (states[i] > 0 && Bvs(p, i, states[i], stateOf, s)) bvs[i] = s;
    }
    for (std::size_t i : unknown) {
        for (std::size_t j : unknown) {
            const OxidationSpecies& a = p.sp[i];
            const OxidationSpecies& b = p.sp[j];
            if (a.element != b.element || bvs[i] < 0 || bvs[j] < 0 || states[i] >= states[j]) continue;
            if (std::fabs(a.x - b.x) < 1e-4 && std::fabs(a.y - b.y) < 1e-4 && std::fabs(a.z - b.z) < 1e-4) continue;
            if (bvs[i] - bvs[j] <= kBvsNoise) continue;
            return "neutrality needs " + a.label + " " + StateText(states[i]) + " and " + b.label + " " +
                   StateText(states[j]) + ", against their bond-valence sums " + FF("0.00", bvs[i]) + " and " +
                   FF("0.00", bvs[j]) + " (a valence shared within a site cannot be written as integer states).";
        }
    }
    return "";
}

std::string Describe(const std::vector<OxidationSpecies>& sp, const std::vector<int>& states, const std::vector<int>& other) {
    std::string s;
    for (std::size_t i = 0; i < sp.size(); ++i) {
        if (sp[i].known || states[i] == other[i]) continue;
        s += (s.empty() ? "" : ", ") + sp[i].label + " " + StateText(states[i]) + " or " + StateText(other[i]);
    }
    return s;
}

}  // namespace

const std::vector<int>& CommonOxidationStates(const std::string& element) {
    static const std::vector<int> none;
    const ElementData* e = Find(element);
    return e ? e->states : none;
}

double Electronegativity(const std::string& element) {
    const ElementData* e = Find(element);
    return e ? e->en : 0;
}

std::string StateText(int state) {
    if (state == 0) return "0";
    return std::to_string(std::abs(state)) + (state > 0 ? "+" : "-");
}

OxidationResult AssignOxidationStates(const std::vector<OxidationSpecies>& species, const OxidationCell& cell,
                                      const std::vector<std::string>& bvLines) {
    OxidationResult result;
    const std::string failed = "Oxidation states cannot be assigned from bond valences: ";
    result.states.assign(species.size(), 0);
    for (std::size_t i = 0; i < species.size(); ++i) {
        if (species[i].known) result.states[i] = static_cast<int>(std::lround(species[i].charge));
    }
    std::vector<std::size_t> unknownAll;
    for (std::size_t i = 0; i < species.size(); ++i)
        if (!species[i].known) unknownAll.push_back(i);
    if (unknownAll.empty()) {
        result.ok = true;
        return result;
    }
    for (std::size_t i : unknownAll) {
        if (CommonOxidationStates(species[i].element).empty()) {
            result.message = failed + "no common oxidation state is known for " + species[i].element + ".";
            return result;
        }
    }
    std::vector<int> multiplicity;
    std::vector<std::vector<Neighbour>> nb;
    std::string error;
    if (!Neighbours(species, cell, multiplicity, nb, error)) {
        result.message = failed + error + ".";
        return result;
    }
    ParameterSource parms(bvLines);
    Problem p{species, nb, {}, parms};
    double totalWeight = 0;
    for (std::size_t i = 0; i < species.size(); ++i) {
        p.weight.push_back(multiplicity[i] * species[i].occupancy);
        totalWeight += p.weight[i];
    }
    // Occupancies are written with a few decimals: a neutral cell may miss zero by their rounding.
    const long tolerance = std::lround(1000 * (0.02 + 0.003 * totalWeight));

    // The elements whose state is to be found, most electronegative first.
    std::vector<std::string> elements;
    for (std::size_t i : unknownAll)
        if (std::find(elements.begin(), elements.end(), species[i].element) == elements.end())
            elements.push_back(species[i].element);
    // The roles: the k most electronegative elements of the structure are anions.
    std::vector<std::string> all;
    for (const OxidationSpecies& s : species)
        if (std::find(all.begin(), all.end(), s.element) == all.end()) all.push_back(s.element);
    std::stable_sort(all.begin(), all.end(),
                     [](const std::string& x, const std::string& y) { return Electronegativity(x) > Electronegativity(y); });

    if (all.size() == 1) {
        result.message = failed + "the structure holds one element only.";
        return result;
    }
    bool anyAnion = false;
    for (int v : CommonOxidationStates(all[0])) anyAnion = anyAnion || v < 0;
    if (!anyAnion) {
        result.message = failed + "no element of the structure forms anions (" + all[0] +
                         " is its most electronegative element).";
        return result;
    }
    Candidate best, second;
    std::string bvError;
    auto search = [&](long limit) {
        for (std::size_t k = 1; k < all.size(); ++k) {
            // Anion elements: all[0..k-1]; each needs a negative common state.
            std::vector<std::vector<int>> anionStates(k);
            bool possible = true;
            for (std::size_t a = 0; a < k; ++a) {
                for (int v : CommonOxidationStates(all[a]))
                    if (v < 0) anionStates[a].push_back(v);
                if (anionStates[a].empty()) possible = false;
            }
            if (!possible) break;
            // Every combination of one state per anion element.
            std::vector<std::size_t> pick(k, 0);
            while (true) {
                std::vector<int> fixed = result.states;
                std::vector<std::size_t> unknownCations;
                bool roleClash = false;
                for (std::size_t i : unknownAll) {
                    const auto it = std::find(all.begin(), all.begin() + static_cast<long>(k), species[i].element);
                    if (it != all.begin() + static_cast<long>(k)) {
                        fixed[i] = anionStates[static_cast<std::size_t>(it - all.begin())][pick[static_cast<std::size_t>(it - all.begin())]];
                    } else {
                        unknownCations.push_back(i);
                        bool positive = false;
                        for (int v : CommonOxidationStates(species[i].element)) positive = positive || v > 0;
                        roleClash = roleClash || !positive;
                    }
                }
                if (!roleClash) {
                    std::vector<Candidate> found = BestCations(p, fixed, unknownCations, limit, bvError);
                    for (Candidate& c : found) {
                        c.states = Canonical(species, c.states);
                        // The anions' fit with the cations' states found.
                        for (std::size_t i : unknownAll) {
                            if (c.states[i] >= 0) continue;
                            double s = 0;
                            auto stateOf = [&](std::size_t j) { return c.states[j]; };
                            if (Bvs(p, i, c.states[i], stateOf, s)) c.cost += p.weight[i] * (s + c.states[i]) * (s + c.states[i]);
                        }
                        if (c.states == best.states) {
                            best.cost = std::min(best.cost, c.cost);
                        } else if (c.cost < best.cost) {
                            second = std::move(best);
                            best = std::move(c);
                        } else if (c.cost < second.cost && c.states != second.states) {
                            second = std::move(c);
                        }
                    }
                }
                std::size_t a = 0;
                while (a < k && ++pick[a] == anionStates[a].size()) pick[a++] = 0;
                if (a == k) break;
            }
        }
    };
    search(tolerance);
    // A cell with vacancies (an O site of occupancy 0.91, as in YBa2Cu3O6.9) may have no exactly
    // neutral assignment of integer states. Then the charge that the vacant part of the positions
    // would carry is allowed as imbalance, and the bond valences choose within it.
    if (best.states.empty()) {
        const long slack = VacancyCharge(species, multiplicity, nb);
        if (slack > 0) search(tolerance + slack);
    }
    if (best.states.empty()) {
        result.message = failed + (bvError.empty() ? "no combination of common oxidation states keeps the cell neutral."
                                                   : bvError + ".");
        return result;
    }
    if (!second.states.empty() && second.cost - best.cost <= 1e-6 + 1e-3 * best.cost) {
        result.message = failed + "two assignments fit equally well (" + Describe(species, best.states, second.states) + ").";
        return result;
    }
    if (const std::string inverted = InvertedStates(p, unknownAll, best.states); !inverted.empty()) {
        result.message = failed + inverted;
        return result;
    }
    result.ok = true;
    result.states = best.states;
    result.misfit = best.cost;
    return result;
}

}  // namespace quarzel
