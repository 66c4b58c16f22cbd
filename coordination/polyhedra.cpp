// Polyhedron bookkeeping: bond links across the two views, sub-polyhedra, zero-weight removal.
#include "coordination/polyhedra.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "coordination/econ.hpp"
#include "coordination/ligand_moves.hpp"
#include "model/rounding.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

// Two distances are the same bond seen from both sides when they differ by less than this (Å).
constexpr double kSameBondDistance = 0.0001;

// The label without the leading "*" of a generated atom, without copying.
std::string_view Bare(const std::string& label) {
    std::string_view v(label);
    if (!v.empty() && v.front() == '*') v.remove_prefix(1);
    return v;
}

// Links the bonds of the centres of side ca to the asymmetric-unit records of the other side.
// Of several matching bonds (equivalent bonds at the same distance) the last one in the order
// (record, then position) is taken; a bond without any match gets the absent link (0, 0).
void LinkSide(Model& m, int ca) {
    Records& side = m.Side(ca);
    Records& other = m.Other(ca);
    const int otherCount = m.Length(ca == 1 ? 2 : 1);
    std::unordered_map<std::string_view, std::vector<int>> byLabel;
    for (int a = 1; a <= otherCount; ++a)
        byLabel[std::string_view(other[static_cast<std::size_t>(a)].Atomlabel)].push_back(a);

    for (int c = 1; c <= m.Length(ca); ++c) {
        TAtoms& r = side[static_cast<std::size_t>(c)];
        const std::string_view own = Bare(r.Atomlabel);
        for (int k = 1; k <= r.Coor; ++k) {
            std::array<int, 3> link{0, 0, 0};
            auto found = byLabel.find(Bare(r.BondingAtoms[k]));
            if (found != byLabel.end()) {
                for (int a : found->second) {
                    const TAtoms& o = other[static_cast<std::size_t>(a)];
                    for (int mm = 1; mm <= o.Coor; ++mm) {
                        if (std::fabs(r.Dist[k] - o.Dist[mm]) < kSameBondDistance &&
                            Bare(o.BondingAtoms[mm]) == own)
                            link = {0, a, mm};
                    }
                }
            }
            r.BondIndex[k] = link;
        }
    }
}

// Groups the ligands of one centre into sub-polyhedra sorted by distance.
void FixCentre(TAtoms& r) {
    std::vector<std::string> species;
    for (int k = 1; k <= r.Coor; ++k)
        if (std::find(species.begin(), species.end(), r.BondSymbol[k]) == species.end())
            species.push_back(r.BondSymbol[k]);
    std::sort(species.begin(), species.end(), [](const std::string& x, const std::string& y) {
        return CaseInsensitiveThenExactLess(x, y);
    });

    struct Entry {
        double dist;      // the distance to 15 significant digits, as the reports' texts have it
        std::string pos;  // the search position as text: equal distances sort "10" before "2"
        int k;
    };
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(r.Coor));
    std::vector<double> dists;
    r.HSPCount = static_cast<int>(species.size());
    int placed = 0;
    for (int s = 1; s <= r.HSPCount; ++s) {
        const std::string& sp = species[static_cast<std::size_t>(s - 1)];
        std::vector<Entry> run;
        for (int k = 1; k <= r.Coor; ++k)
            if (r.BondSymbol[k] == sp)
                run.push_back({RoundTo15Digits(r.Dist[k]), std::to_string(k), k});
        // By distance value rather than by its text, so that 10 Å and beyond also sort right.
        std::sort(run.begin(), run.end(), [](const Entry& x, const Entry& y) {
            return x.dist != y.dist ? x.dist < y.dist : x.pos < y.pos;
        });
        r.HSPsymb[s] = sp;
        r.HSPCoor[s] = static_cast<int>(run.size());
        r.HSPFirstIndex[s] = placed + 1;
        placed += r.HSPCoor[s];
        for (const Entry& e : run) {
            order.push_back(e.k);
            dists.push_back(e.dist);
        }
    }
    PermuteLigands(r, order);
    for (int k = 1; k <= r.Coor; ++k) r.Dist[k] = dists[static_cast<std::size_t>(k - 1)];
}

// Drops the bonds of weight kZeroWeight or less from one centre, keeping the order.
void DropZeroWeights(TAtoms& r) {
    std::vector<int> kept;
    int first = 1;
    for (int s = 1; s <= r.HSPCount; ++s) {
        const int f = r.HSPFirstIndex[s], l = f + r.HSPCoor[s] - 1;
        int count = 0;
        for (int k = f; k <= l; ++k) {
            if (r.BW[k] > kZeroWeight) {
                kept.push_back(k);
                ++count;
            }
        }
        r.HSPCoor[s] = count;
        r.HSPFirstIndex[s] = first;
        first += count;
    }
    PermuteLigands(r, kept);
    r.Coor = static_cast<int>(kept.size());
}

// Copies the charges of each asymmetric-unit record of one side to its generated images.
void CopyToImages(Records& side, int asym, int total) {
    std::unordered_map<std::string_view, int> byLabel;  // the last record of a label wins
    for (int i = 1; i <= asym; ++i) byLabel[std::string_view(side[static_cast<std::size_t>(i)].Atomlabel)] = i;
    for (int j = asym + 1; j <= total; ++j) {
        TAtoms& g = side[static_cast<std::size_t>(j)];
        auto found = byLabel.find(Bare(g.Atomlabel));
        if (found == byLabel.end()) continue;
        const TAtoms& s = side[static_cast<std::size_t>(found->second)];
        g.QA = s.QA;
        g.QX = s.QX;
        g.effcharge = s.effcharge;
    }
}

}  // namespace

void FixBondIndexes(Model& m) {
    LinkSide(m, 1);
    LinkSide(m, 2);
}

void FixPolyhedra(Model& m) {
    for (int i = 1; i <= m.AClength; ++i) FixCentre(m.AC[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= m.AAlength; ++i) FixCentre(m.AA[static_cast<std::size_t>(i)]);
    FixBondIndexes(m);
}

void FixZeroWPolyhedra(Model& m) {
    for (int i = 1; i <= m.AClength; ++i) DropZeroWeights(m.AC[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= m.AAlength; ++i) DropZeroWeights(m.AA[static_cast<std::size_t>(i)]);
    FixBondIndexes(m);
}

void TestHetero(Model& m) {
    m.HC = false;
    m.HA = false;
    for (int i = 1; i <= m.AClength; ++i)
        if (m.AC[static_cast<std::size_t>(i)].HSPCount != 1) m.HC = true;
    for (int i = 1; i <= m.AAlength; ++i)
        if (m.AA[static_cast<std::size_t>(i)].HSPCount != 1) m.HA = true;
    m.HH = m.HC && m.HA;
}

void LoadSiblings(Model& m) {
    CopyToImages(m.AC, m.AClength, m.TotACLength);
    CopyToImages(m.AA, m.AAlength, m.TotAALength);
}

}  // namespace quarzel
