// Distance search: builds the raw cation- and anion-centred polyhedra under the chosen threshold.
#include "coordination/distance_search.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "coordination/ligand_moves.hpp"
#include "model/lattice_grid.hpp"
#include "model/rounding.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

// Atoms closer than this to a centre of the same kind are the centre itself or a split position;
// the nearest-central-atom limit ignores them and, when that limit is on, so does the search
// (except for bonds of hydrogen, which are shorter than this).
constexpr double kSelfDistance = 1.0;
// Per-centre thresholds (manual coordination) accept a distance up to the chosen one plus this,
// so that the ligand whose distance was chosen is kept despite rounding.
constexpr double kPerCentreSlack = 0.00001;
// Bond-type thresholds are shown and stored rounded (12 decimals when built from the polyhedra,
// 4 decimals once confirmed in the settings dialog); a distance within half a unit of the fourth
// decimal above the threshold still counts, so that the table built from the polyhedra keeps
// their longest bonds.
constexpr double kBondTypeSlack = 0.00005;
// Nearest when no atom of the same kind lies farther than kSelfDistance.
constexpr double kNoNearest = 999;
// Relative and absolute margins of the plane-distance pre-test: it only skips translations whose
// distance certainly exceeds the limit; the exact test is made with CalcDistance.
constexpr double kPreTestMargin = 1e-9;

constexpr const char* kHydrogen = "(H)";
constexpr const char* kOxygen = "(O)";

// The cell metric and the plane spacings, computed once per search.
struct Metric {
    CellMetric cell;
    // Distances between adjacent lattice planes (100), (010), (001): a point whose fractional
    // coordinate differs by dx along a lies at least |dx|·ha away.
    double ha, hb, hc;
};

Metric MakeMetric(const Model& m) {
    Metric g{};
    g.cell = CellMetricOf(m);
    const double ca = g.cell.ca, cb = g.cell.cb, cg = g.cell.cg;
    const double vol2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    const double v = vol2 > 0 ? m.va * m.vb * m.vc * std::sqrt(vol2) : 0;
    const double sa = std::sin(m.ralpha), sb = std::sin(m.rbeta), sg = std::sin(m.rgamma);
    // A degenerate cell gives heights 0, which disables the pre-test.
    g.ha = (v > 0 && sa != 0) ? v / (m.vb * m.vc * std::fabs(sa)) : 0;
    g.hb = (v > 0 && sb != 0) ? v / (m.va * m.vc * std::fabs(sb)) : 0;
    g.hc = (v > 0 && sg != 0) ? v / (m.va * m.vb * std::fabs(sg)) : 0;
    return g;
}

// The triclinic distance of a fractional difference; CalcDistance measures by the same metric,
// so the search and every other caller get the very same number for the same pair.
double MetricDistance(const Metric& g, const Vec3& d) { return g.cell.Distance(d); }

// Could a point |d| fractional units away along an axis with plane spacing h lie within limit?
bool MayReach(double d, double h, double limit) {
    return std::fabs(d) * h <= limit * (1 + kPreTestMargin) + kPreTestMargin;
}

// The lattice translations t along one axis that can bring a partner at fractional difference
// b (centre minus partner) within limit: |b - t|·h <= limit. A point within limit lies within
// limit/h lattice planes, however short the cell edge is; a cell without plane spacings (h = 0)
// is searched one cell each way.
struct TransRange {
    int lo, hi;
};

TransRange Translations(double b, double h, double limit) {
    if (!(h > 0) || !std::isfinite(limit)) return {-1, 1};
    const double span = (limit * (1 + kPreTestMargin) + kPreTestMargin) / h;
    const double lo = std::ceil(b - span), hi = std::floor(b + span);
    // A range beyond any sensible structure (a tiny edge with a huge limit) is cut off rather
    // than looped over for ever.
    constexpr double kMaxCells = 1000;
    return {static_cast<int>(std::max(lo, -kMaxCells)), static_cast<int>(std::min(hi, kMaxCells))};
}

// A distance the nearest atom of the centre's own kind cannot exceed: the centre's own image k
// cells along its shortest edge, the first one farther than kSelfDistance. Bounds the
// translations GetNearest must look at.
double SelfImageBound(const Model& m) {
    double bound = kNoNearest;
    for (double e : {m.va, m.vb, m.vc}) {
        if (!(e > 0) || !std::isfinite(e)) continue;
        const double k = std::floor(kSelfDistance / e) + 1;
        bound = std::min(bound, k * e);
    }
    return bound;
}


// The key of a four-decimal text: its value in units of 0.0001 (a text of FF with four decimals
// has one form per value, so equal values mean equal texts), or the text where it is no number
// or too long for the integer.
CoordKey KeyOfText(std::string text) {
    std::string digits;
    digits.reserve(text.size());
    for (char ch : text)
        if (ch != '.') digits += ch;
    long long units = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), units);
    if (res.ec == std::errc() && res.ptr == digits.data() + digits.size() && digits.size() < 18)
        return {units, {}};
    return {0, std::move(text)};
}

std::string TransText(int tx, int ty, int tz) {
    std::string s = "(";
    s += std::to_string(tx);
    s += ',';
    s += std::to_string(ty);
    s += ',';
    s += std::to_string(tz);
    s += ')';
    return s;
}

// The acceptance test of a centre/ligand distance.
struct Acceptance {
    int option;
    bool nearestLimit;

    // hydrogen: the pair has a hydrogen; its bonds (O–H about 0.97 Å) are real bonds shorter
    // than kSelfDistance and are not excluded as split positions.
    bool Valid(double distance, double maxDistance, double nearest, bool hydrogen) const {
        if (option == kThresPerCentre) return distance < nearest + kPerCentreSlack;
        if (nearestLimit)
            return distance <= nearest && distance <= maxDistance &&
                   (hydrogen || distance > kSelfDistance);
        return distance <= maxDistance;
    }
    // The largest distance Valid can accept, for the pre-test.
    double Reach(double maxDistance, double nearest) const {
        if (option == kThresPerCentre) return nearest + kPerCentreSlack;
        if (nearestLimit) return std::min(nearest, maxDistance);
        return maxDistance;
    }
};

// Bond-type thresholds by species index: the MaxBondLengths rows looked up once per search
// instead of once per centre/ligand pair. A pair without a row has no threshold (not bonded).
class BondTypeTable {
public:
    BondTypeTable(const Model& m) {
        for (int i = 1; i <= m.TotACLength; ++i) catSpecies_.push_back(Intern(catIds_, m.AC[i].AtomSymbol));
        for (int i = 1; i <= m.TotAALength; ++i) anSpecies_.push_back(Intern(anIds_, m.AA[i].AtomSymbol));
        limits_.assign(catIds_.size() * anIds_.size(), std::nullopt);
        const int rows = std::min(m.BondTypesNr, kMaxBondTypes);
        for (int r = 1; r <= rows; ++r) {  // every row examined: the last matching row wins
            const auto& row = m.MaxBondLengths[r];
            auto c = catIds_.find(row[1]);
            auto a = anIds_.find(row[2]);
            if (c == catIds_.end() || a == anIds_.end()) continue;
            const std::optional<double> v = ParseNumber(row[3]);
            if (!v) continue;  // an unreadable limit bonds nothing
            limits_[static_cast<std::size_t>(c->second) * anIds_.size() + static_cast<std::size_t>(a->second)] = *v;
        }
        // The largest threshold of the pairs present; -inf when none is bonded, NaN when a
        // threshold is not a number (the cell list then takes every candidate).
        maxLimit_ = -std::numeric_limits<double>::infinity();
        for (const auto& l : limits_)
            if (l) maxLimit_ = std::isnan(*l) || std::isnan(maxLimit_) ? std::numeric_limits<double>::quiet_NaN()
                                                                      : std::max(maxLimit_, *l);
    }
    double MaxLimit() const { return maxLimit_; }
    // Threshold of cation record c and anion record a (1-based).
    std::optional<double> Limit(int c, int a) const {
        const auto ci = static_cast<std::size_t>(catSpecies_[static_cast<std::size_t>(c - 1)]);
        const auto ai = static_cast<std::size_t>(anSpecies_[static_cast<std::size_t>(a - 1)]);
        return limits_[ci * anIds_.size() + ai];
    }

private:
    static int Intern(std::unordered_map<std::string, int>& ids, const std::string& key) {
        auto [it, inserted] = ids.emplace(key, static_cast<int>(ids.size()));
        (void)inserted;
        return it->second;
    }
    std::unordered_map<std::string, int> catIds_, anIds_;
    std::vector<int> catSpecies_, anSpecies_;
    std::vector<std::optional<double>> limits_;
    double maxLimit_ = 0;
};

// What the inner loop needs of every candidate, packed together: the records themselves are
// large, and walking them for every centre would spend the time on cache misses.
struct Candidate {
    double x, y, z;
    bool hydrogen;
};

std::vector<Candidate> PackCandidates(const Records& side, int count) {
    std::vector<Candidate> out(static_cast<std::size_t>(count) + 1);  // 1-based
    for (int j = 1; j <= count; ++j) {
        const TAtoms& r = side[static_cast<std::size_t>(j)];
        out[static_cast<std::size_t>(j)] = {r.X, r.Y, r.Z, r.AtomSymbol == kHydrogen};
    }
    return out;
}

// A lattice translation in cells along a, b, c.
using Translation = std::array<int, 3>;

// Stores ligand j of the opposite array, shifted by t to the fractional position pos, at
// position n of centre r.
void StoreLigand(TAtoms& r, int n, const TAtoms& lig, int j, double d, const Vec3& pos, const Translation& t) {
    r.Dist[n] = d;
    r.BondingAtoms[n] = lig.Atomlabel;
    r.BondIndex[n][1] = j;
    r.BondIndex[n][2] = 0;
    r.BondCoorX[n] = pos[0];
    r.BondCoorY[n] = pos[1];
    r.BondCoorZ[n] = pos[2];
    r.BondSymOp[n] = lig.SymOp;
    r.BondSymTrans[n] = TransText(t[0], t[1], t[2]);
    r.BondMult[n] = lig.Multiplicity;
    r.BondCharge[n] = lig.effcharge;
    r.BondBVS[n] = lig.RoString;
    r.BondSymbol[n] = lig.AtomSymbol;
}

// Collects the ligands of centre w of side ca (1 cations, 2 anions) and returns how many were
// accepted; at most kMaxLigands of them are stored (further ones are only counted).
// The candidates of the opposite side, with a cell list choosing those that can come within
// reach of a centre.
struct CandidateSet {
    std::vector<Candidate> cand;  // 1-based
    LatticeGrid grid;             // on cand[1..], 0-based
    bool anyHydrogen = false;
};

CandidateSet MakeCandidates(const Records& side, int count, const Metric& g, double typicalReach) {
    CandidateSet set;
    set.cand = PackCandidates(side, count);
    std::vector<std::array<double, 3>> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int j = 1; j <= count; ++j) {
        const Candidate& c = set.cand[static_cast<std::size_t>(j)];
        points.push_back({c.x, c.y, c.z});
        set.anyHydrogen = set.anyHydrogen || c.hydrogen;
    }
    set.grid = LatticeGrid(points, {g.ha, g.hb, g.hc}, typicalReach);
    return set;
}

// Fills picked with the (1-based, ascending) candidates of set that may have an image within
// reach of (x, y, z): those of the cell list, or every candidate where it cannot bound the reach.
void PickCandidates(const CandidateSet& set, double x, double y, double z, double reach,
                    std::vector<int>& picked) {
    if (set.grid.Select(x, y, z, reach, picked)) {
        for (int& j : picked) ++j;
        return;
    }
    const int count = static_cast<int>(set.cand.size()) - 1;
    picked.resize(static_cast<std::size_t>(count));
    for (int j = 1; j <= count; ++j) picked[static_cast<std::size_t>(j - 1)] = j;
}

// The largest distance any candidate of a centre may be accepted at (the reach of the cell
// list): the largest threshold of the option, cut by the centre's own limits.
double CentreReach(const Model& m, int ca, const TAtoms& r, const Acceptance& acc,
                   const CandidateSet& set, double maxBondType) {
    double maxDistance = 0;
    if (acc.option == kThresGlobal) {
        const bool centreIsH = r.AtomSymbol == kHydrogen;
        const bool hydrogen = ca == 1 ? centreIsH : set.anyHydrogen;
        maxDistance = ca == 1 ? (centreIsH ? m.MaxH : m.MaxR)
                              : (hydrogen ? std::max(m.MaxR, m.MaxH) : m.MaxR);
        if (std::isnan(m.MaxR) || (hydrogen && std::isnan(m.MaxH)))
            maxDistance = std::numeric_limits<double>::quiet_NaN();
    } else if (acc.option == kThresBondType) {
        maxDistance = maxBondType;
    }
    return acc.Reach(maxDistance, r.Nearest);
}

int SearchCentre(Model& m, int ca, int w, const Metric& g, const Acceptance& acc,
                 const BondTypeTable* types, const CandidateSet& set, std::vector<int>& picked) {
    TAtoms& r = m.Side(ca)[static_cast<std::size_t>(w)];
    const Records& opp = m.Other(ca);
    const std::vector<Candidate>& cand = set.cand;
    const bool centreIsH = r.AtomSymbol == kHydrogen;
    r.SymTrans = TransText(0, 0, 0);
    r.Coor = 0;
    PickCandidates(set, r.X, r.Y, r.Z,
                   CentreReach(m, ca, r, acc, set, types ? types->MaxLimit() + kBondTypeSlack : 0),
                   picked);

    // Four-decimal keys of the stored ligands' coordinates, for the duplicate test.
    std::array<std::array<CoordKey, 3>, kMaxLigands + 1> keys;
    int accepted = 0;
    double maxDistance = 0;  // option 2 does not use it
    for (const int j : picked) {
        const Candidate& lig = cand[static_cast<std::size_t>(j)];
        if (acc.option == kThresGlobal) {
            const bool cationIsH = ca == 1 ? centreIsH : lig.hydrogen;
            maxDistance = cationIsH ? m.MaxH : m.MaxR;
        } else if (acc.option == kThresBondType) {
            const auto limit = ca == 1 ? types->Limit(w, j) : types->Limit(j, w);
            if (!limit) continue;  // a species pair that has no table row is not bonded
            maxDistance = *limit + kBondTypeSlack;
        }
        const double reach = acc.Reach(maxDistance, r.Nearest);
        const double bx = r.X - lig.x, by = r.Y - lig.y, bz = r.Z - lig.z;
        const TransRange rx = Translations(bx, g.ha, reach), ry = Translations(by, g.hb, reach),
                         rz = Translations(bz, g.hc, reach);
        for (int tx = rx.lo; tx <= rx.hi; ++tx) {
            for (int ty = ry.lo; ty <= ry.hi; ++ty) {
                for (int tz = rz.lo; tz <= rz.hi; ++tz) {
                    const double x = lig.x + tx, y = lig.y + ty, z = lig.z + tz;
                    const double d = MetricDistance(g, {r.X - x, r.Y - y, r.Z - z});
                    if (!acc.Valid(d, maxDistance, r.Nearest, centreIsH || lig.hydrogen)) continue;
                    const std::array<CoordKey, 3> key{MakeCoordKey(x), MakeCoordKey(y), MakeCoordKey(z)};
                    const int stored = std::min(accepted, kMaxLigands);
                    bool duplicate = false;
                    for (int k = 1; k <= stored && !duplicate; ++k) duplicate = keys[static_cast<std::size_t>(k)] == key;
                    if (duplicate) continue;
                    ++accepted;
                    if (accepted <= kMaxLigands) {
                        StoreLigand(r, accepted, opp[static_cast<std::size_t>(j)], j, d, {x, y, z}, {tx, ty, tz});
                        keys[static_cast<std::size_t>(accepted)] = key;
                        r.Coor = accepted;
                    }
                }
            }
        }
    }
    return accepted;
}

// A hydrogen keeps two ligands: the two nearest, ties in search order (the donor oxygen is the
// nearest one and must not be lost because it was found late). The two kept ones come first, in
// search order; the others follow and stay in the arrays beyond Coor.
void KeepTwoNearest(TAtoms& r) {
    const int n = r.Coor;
    int first = 1;
    for (int k = 2; k <= n; ++k)
        if (r.Dist[k] < r.Dist[first]) first = k;
    int second = first == 1 ? 2 : 1;
    for (int k = 1; k <= n; ++k)
        if (k != first && r.Dist[k] < r.Dist[second]) second = k;
    std::vector<int> order{std::min(first, second), std::max(first, second)};
    for (int k = 1; k <= n; ++k)
        if (k != first && k != second) order.push_back(k);
    PermuteLigands(r, order);
    r.Coor = 2;
}

// Checks a finished centre of side ca; returns the failure message or "".
std::string CheckCentre(const TAtoms& r, int ca, int accepted) {
    if (accepted < 1) return kRadiusTooLow;
    if (accepted == 1) {
        const bool lone = ca == 2 ? r.AtomSymbol != kOxygen && r.BondSymbol[1] != kHydrogen
                                  : r.AtomSymbol != kHydrogen;
        if (lone) return kRadiusTooLow;
    }
    if (accepted > kMaxLigands) return kRadiusTooHigh;
    return "";
}

}  // namespace

std::string FourDecimalText(double v) { return FF("0.0000", RoundTo15Digits(v)); }

CoordKey MakeCoordKey(double v) {
    // The text rounds the number's 15-significant-digit form, which lies within 5e-15 |v| of v;
    // q = |v|·10^4 is within 1.2e-16 q of its exact value. Away from a rounding tie (k + 1/2)
    // by more than both errors, the text's four-decimal value is q rounded to the nearest
    // integer. Near a tie, and for values too large for that margin, the text decides.
    const double a = std::fabs(v);
    if (a < 1e9) {
        const double q = a * 1e4;
        const double whole = std::floor(q);
        const double frac = q - whole;  // exact
        if (std::fabs(frac - 0.5) > 1e-13 * q + 1e-9) {
            const long long units = static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0);
            return {v < 0 ? -units : units, {}};
        }
    }
    return KeyOfText(FourDecimalText(v));
}

CellMetric CellMetricOf(const Model& m) {
    return {m.va, m.vb, m.vc, std::cos(m.rgamma), std::cos(m.rbeta), std::cos(m.ralpha)};
}

double CalcDistance(const CellMetric& g, const Vec3& p1, const Vec3& p2) { return g.Distance(Sub(p1, p2)); }

double CalcDistance(const Model& m, const Vec3& p1, const Vec3& p2) {
    return CalcDistance(CellMetricOf(m), p1, p2);
}

void GetNearest(Model& m) {
    const Metric g = MakeMetric(m);
    const double bound = SelfImageBound(m);
    // The nearest atom usually lies within this; a cell list picks the candidates that can come
    // that close, and a centre whose nearest atom lies farther is searched over every candidate.
    const double firstReach = std::max(2 * kSelfDistance, 1.5 * m.MaxR);
    std::vector<int> picked;
    auto nearestOf = [&](Records& side, int centres, int candidates) {
        const std::vector<Candidate> cand = PackCandidates(side, candidates);
        std::vector<std::array<double, 3>> points;
        points.reserve(static_cast<std::size_t>(candidates));
        for (int j = 1; j <= candidates; ++j)
            points.push_back({cand[static_cast<std::size_t>(j)].x, cand[static_cast<std::size_t>(j)].y,
                              cand[static_cast<std::size_t>(j)].z});
        const LatticeGrid grid(points, {g.ha, g.hb, g.hc}, firstReach);
        std::vector<int> all(static_cast<std::size_t>(candidates));
        for (int j = 0; j < candidates; ++j) all[static_cast<std::size_t>(j)] = j;
        for (int i = 1; i <= centres; ++i) {
            TAtoms& r = side[static_cast<std::size_t>(i)];
            // The smallest distance above kSelfDistance over the images of the given candidates
            // (0-based): exact whenever the nearest image of all candidates is among them.
            auto scan = [&](const std::vector<int>& js) {
                double nearest = kNoNearest;
                for (const int j0 : js) {
                    const Candidate& o = cand[static_cast<std::size_t>(j0 + 1)];
                    const double bx = r.X - o.x, by = r.Y - o.y, bz = r.Z - o.z;
                    const double reach = std::min(nearest, bound);
                    const TransRange rx = Translations(bx, g.ha, reach), ry = Translations(by, g.hb, reach),
                                     rz = Translations(bz, g.hc, reach);
                    for (int tx = rx.lo; tx <= rx.hi; ++tx) {
                        if (g.ha > 0 && !MayReach(bx - tx, g.ha, nearest)) continue;
                        for (int ty = ry.lo; ty <= ry.hi; ++ty) {
                            if (g.hb > 0 && !MayReach(by - ty, g.hb, nearest)) continue;
                            for (int tz = rz.lo; tz <= rz.hi; ++tz) {
                                if (g.hc > 0 && !MayReach(bz - tz, g.hc, nearest)) continue;
                                const double d = MetricDistance(
                                    g, {r.X - (o.x + tx), r.Y - (o.y + ty), r.Z - (o.z + tz)});
                                if (d < nearest && d > kSelfDistance) nearest = d;
                            }
                        }
                    }
                }
                return nearest;
            };
            double nearest = kNoNearest + 1;
            // The minimum is the same in any order, so the picked candidates give the exact
            // nearest whenever it lies within firstReach.
            if (grid.Select(r.X, r.Y, r.Z, firstReach, picked)) nearest = scan(picked);
            if (!(nearest <= firstReach)) nearest = scan(all);
            r.Nearest = nearest;
        }
    };
    nearestOf(m.AC, m.AClength, m.TotACLength);
    // Anions look only at the asymmetric-unit anions and their lattice translations.
    nearestOf(m.AA, m.AAlength, m.AAlength);
}

bool GetDistances(Model& m, MessageSink& sink) {
    m.IsCoordination = true;
    m.TotACLength = m.AClength + m.GACLength;
    m.TotAALength = m.AAlength + m.GAALength;
    // Per-centre thresholds live in Nearest and ignore the nearest-central-atom limit; filling
    // Nearest then would only destroy the thresholds chosen by the user.
    if (m.NearestLimit && m.ThresOption != kThresPerCentre) GetNearest(m);
    if (m.ThresOption == kThresGlobal) {
        auto clear = [](Records& side, int n) {
            for (int i = 1; i <= n; ++i) {
                TAtoms& r = side[static_cast<std::size_t>(i)];
                r.Dist.clear();
                r.BondingAtoms.clear();
                r.Coor = 0;
            }
        };
        clear(m.AC, m.TotACLength);
        clear(m.AA, m.TotAALength);
    }

    const Metric g = MakeMetric(m);
    const Acceptance acc{m.ThresOption, m.NearestLimit};
    std::optional<BondTypeTable> types;
    if (m.ThresOption == kThresBondType) types.emplace(m);

    // The cell lists' bins are sized by the usual reach of a centre.
    double typicalReach = m.MaxR;
    if (m.ThresOption == kThresBondType) typicalReach = types->MaxLimit() + kBondTypeSlack;
    if (m.ThresOption == kThresPerCentre) {
        std::vector<double> reaches;
        for (int ca : {1, 2})
            for (int w = 1; w <= m.Length(ca); ++w)
                reaches.push_back(m.Side(ca)[static_cast<std::size_t>(w)].Nearest + kPerCentreSlack);
        typicalReach = 0;
        if (!reaches.empty()) {
            auto mid = reaches.begin() + static_cast<std::ptrdiff_t>(reaches.size() / 2);
            std::nth_element(reaches.begin(), mid, reaches.end());
            typicalReach = *mid;
        }
    }

    // Anion centres first: an anion failure hides any cation failure.
    std::vector<int> picked;
    for (int ca : {2, 1}) {
        const CandidateSet set = ca == 2 ? MakeCandidates(m.AC, m.TotACLength, g, typicalReach)
                                         : MakeCandidates(m.AA, m.TotAALength, g, typicalReach);
        // A hydrogen cation among the candidates of an anion centre shows that the structure
        // has hydrogen, whether or not it is bonded.
        if (ca == 2 && m.ThresOption == kThresGlobal && set.anyHydrogen && m.Length(2) > 0)
            m.IsHydrogen = true;
        for (int w = 1; w <= m.Length(ca); ++w) {
            const int accepted = SearchCentre(m, ca, w, g, acc, types ? &*types : nullptr, set, picked);
            TAtoms& r = m.Side(ca)[static_cast<std::size_t>(w)];
            const std::string failure = CheckCentre(r, ca, accepted);
            if (!failure.empty()) {
                m.IsCoordination = false;
                sink.Message(failure + r.Atomlabel + ".");
                return false;
            }
            if (ca == 1 && r.AtomSymbol == kHydrogen && r.Coor > 2) KeepTwoNearest(r);
        }
    }
    return true;
}

void GetMaxBondLengths(Model& m) {
    // Longest bond of every "cation-species anion-species" type, in one pass.
    std::unordered_map<std::string, double> longest;
    for (int i = 1; i <= m.AClength; ++i) {
        const TAtoms& r = m.AC[static_cast<std::size_t>(i)];
        for (int k = 1; k <= r.Coor; ++k) {
            auto [it, inserted] = longest.emplace(r.AtomSymbol + " " + r.BondSymbol[k], 0.0);
            (void)inserted;
            it->second = std::max(it->second, r.Dist[k]);
        }
    }
    std::vector<std::string> types;
    types.reserve(longest.size());
    for (const auto& [key, len] : longest) types.push_back(key);
    // Case-insensitive text order, exact text breaking ties so the order is always the same.
    std::sort(types.begin(), types.end(), [](const std::string& x, const std::string& y) {
        return CaseInsensitiveThenExactLess(x, y);
    });

    for (int i = 1; i <= kMaxBondTypes; ++i) m.MaxBondLengths[i] = {};
    const int rows = std::min(static_cast<int>(types.size()), kMaxBondTypes);
    for (int i = 1; i <= rows; ++i) {
        const std::string& t = types[static_cast<std::size_t>(i - 1)];
        const std::string row = t + " " + FF("0.000000000000", longest[t]);
        auto& out = m.MaxBondLengths[i];
        out[1] = GetCol(' ', row, 0);
        out[2] = GetCol(' ', row, 1);
        out[3] = GetCol(' ', row, 2);
    }
    m.BondTypesNr = rows;
    m.GotMaxLengths = true;
}

bool SetBondTypeThreshold(Model& m, const std::string& cation, const std::string& anion,
                          double length) {
    int row = 0;
    for (int i = 1; i <= m.BondTypesNr; ++i)
        if (m.MaxBondLengths[i][1] == cation && m.MaxBondLengths[i][2] == anion) row = i;
    if (row == 0) {
        if (m.BondTypesNr >= kMaxBondTypes) return false;
        row = ++m.BondTypesNr;
        m.MaxBondLengths[row] = {"", cation, anion, ""};
    }
    m.MaxBondLengths[row][3] = xFloatToStr(length);
    return true;
}

}  // namespace quarzel
