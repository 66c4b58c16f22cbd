// Second coordination sphere: atoms of the centre's own kind within 5 Å, by distance.
#include "geometry/second_sphere.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/lattice_grid.hpp"
#include "model/rounding.hpp"
#include "model/vec3.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

// Window of accepted distances (Å, both bounds strict). Cations closer than 2 Å are split
// positions rather than neighbours; anions are listed down to coincidence.
constexpr double kSphereMax = 5.0;
constexpr double kCationMin = 2.0;
constexpr double kAnionMin = 2e-08;

constexpr const char* kLimitMessage = "Second coordination sphere limit exceeded.";

// The triclinic metric of CalcDistance with its cosines computed once per stage run; the stage
// measures many distances per centre.
struct Metric {
    double a2, b2, c2, ab, ac, bc;
    explicit Metric(const Model& m)
        : a2(m.va * m.va), b2(m.vb * m.vb), c2(m.vc * m.vc),
          ab(2 * m.va * m.vb * std::cos(m.rgamma)), ac(2 * m.va * m.vc * std::cos(m.rbeta)),
          bc(2 * m.vb * m.vc * std::cos(m.ralpha)) {}
    // Squared length (Å²) of the fractional difference d.
    double Dist2(const Vec3& d) const {
        const double dx = d[0], dy = d[1], dz = d[2];
        return dx * dx * a2 + dy * dy * b2 + dz * dz * c2 + dx * dy * ab + dx * dz * ac + dy * dz * bc;
    }
};

struct Range {
    int lo, hi;
};

// Largest fractional difference along each axis that a point within kSphereMax can have:
// |dx| <= |a*| * r with |a*| = b c sin(alpha) / V. Gives every lattice translation that can come
// within reach, however short the cell edge; a cell the formula cannot describe is searched one
// cell each way.
struct Window {
    double x = 1e300, y = 1e300, z = 1e300;
    // The translations t with |d - t| <= span.
    static Range Along(double d, double span) {
        if (!(span < 1e6)) return {-1, 1};
        return {static_cast<int>(std::ceil(d - span)), static_cast<int>(std::floor(d + span))};
    }
    explicit Window(const Model& m) {
        const double ca = std::cos(m.ralpha), cb = std::cos(m.rbeta), cg = std::cos(m.rgamma);
        const double f = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
        const double v = m.va * m.vb * m.vc * std::sqrt(f > 0 ? f : 0.0);
        if (!(v > 0) || !std::isfinite(v)) return;
        constexpr double kMargin = 1e-9;  // rounding room: the skip must never drop a neighbour
        x = kSphereMax * m.vb * m.vc * std::sin(m.ralpha) / v + kMargin;
        y = kSphereMax * m.va * m.vc * std::sin(m.rbeta) / v + kMargin;
        z = kSphereMax * m.va * m.vb * std::sin(m.rgamma) / v + kMargin;
    }
};

struct Entry {
    // The sort key: the text "distance x y z label operator translation" in capitals, so that
    // the case-insensitive order (toupper on every byte, then the length) is the plain order of
    // the keys, each byte made a capital once rather than at every comparison.
    std::string key;
    double d, x, y, z;
    std::string label, symOp, trans;
};

std::string Capitals(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

void SecondSphere(Model& m, int ca, MessageSink& sink) {
    const int side = ca == 1 ? 1 : 2;
    auto& recs = m.Side(side);
    const int centres = m.Length(side);
    const int total = m.TotLength(side);
    const double lo = side == 1 ? kCationMin : kAnionMin;
    const Metric metric(m);
    const Window window(m);
    // A cell list picks the atoms that can come within kSphereMax of a centre, in their order.
    std::vector<std::array<double, 3>> points;
    points.reserve(static_cast<std::size_t>(std::max(total, 0)));
    for (int j = 1; j <= total; ++j) points.push_back({recs[j].X, recs[j].Y, recs[j].Z});
    const LatticeGrid grid(points, PlaneSpacings(m.va, m.vb, m.vc, m.ralpha, m.rbeta, m.rgamma), kSphereMax);
    std::vector<int> picked;
    std::vector<Entry> found;
    for (int i = 1; i <= centres; ++i) {
        TAtoms& c = recs[i];
        found.clear();
        if (!grid.Select(c.X, c.Y, c.Z, kSphereMax, picked)) {
            picked.resize(static_cast<std::size_t>(std::max(total, 0)));
            for (int j = 0; j < total; ++j) picked[static_cast<std::size_t>(j)] = j;
        }
        for (const int j0 : picked) {
            const int j = j0 + 1;
            const TAtoms& o = recs[j];
            const double dx0 = c.X - o.X, dy0 = c.Y - o.Y, dz0 = c.Z - o.Z;
            const Range ra = window.Along(dx0, window.x), rb = window.Along(dy0, window.y),
                        rc = window.Along(dz0, window.z);
            for (int ta = ra.lo; ta <= ra.hi; ++ta) {
                for (int tb = rb.lo; tb <= rb.hi; ++tb) {
                    for (int tc = rc.lo; tc <= rc.hi; ++tc) {
                        const double x = o.X + ta, y = o.Y + tb, z = o.Z + tc;
                        const double d2 = metric.Dist2({c.X - x, c.Y - y, c.Z - z});
                        if (!(d2 < kSphereMax * kSphereMax)) continue;  // cheap reject first
                        const double d = std::sqrt(d2);
                        if (!(d > lo && d < kSphereMax)) continue;
                        Entry e;
                        const RoundedText rd = RoundTo7Decimals(d), rx = RoundTo7Decimals(x),
                                          ry = RoundTo7Decimals(y), rz = RoundTo7Decimals(z);
                        const std::string &ds = rd.text, &xs = rx.text, &ys = ry.text, &zs = rz.text;
                        e.trans = "(" + std::to_string(ta) + "," + std::to_string(tb) + "," +
                                  std::to_string(tc) + ")";
                        e.label = o.Atomlabel;
                        e.symOp = o.SymOp;
                        std::string line;
                        line.reserve(ds.size() + xs.size() + ys.size() + zs.size() + e.label.size() +
                                     e.symOp.size() + e.trans.size() + 6);
                        for (const std::string* part : std::initializer_list<const std::string*>{&ds, &xs, &ys, &zs, &e.label, &e.symOp}) {
                            line += *part;
                            line += ' ';
                        }
                        line += e.trans;
                        e.key = Capitals(std::move(line));
                        e.d = rd.value;
                        e.x = rx.value;
                        e.y = ry.value;
                        e.z = rz.value;
                        found.push_back(std::move(e));
                    }
                }
            }
        }
        // Sorted text list without duplicates.
        std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                    found.end());
        int q = 0;
        for (const Entry& e : found) {
            if (q + 1 > kMaxLigands) {
                sink.Message(kLimitMessage);
                break;
            }
            ++q;
            c.SecSphereDist[q] = e.d;
            c.SecSphereAtoms[q] = e.label;
            c.SecSphereX[q] = e.x;
            c.SecSphereY[q] = e.y;
            c.SecSphereZ[q] = e.z;
            c.SecSphereSymOp[q] = e.symOp;
            c.SecSphereSymTrans[q] = e.trans;
        }
        c.SecSphereCoor = q;
    }
}

}  // namespace quarzel
