// Cell list for searches of lattice images within a distance: the points of a cell binned by
// their fractional coordinates, so that a search picks the few points that can have an image
// near its centre and its cost grows linearly with the cell.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quarzel {

// Picks, for a centre and a reach in Å, the points of which some lattice image may lie within
// reach: a superset of them, in ascending index order, so that a search running its own exact
// test over the picked points finds what it would find over all points, in the same order.
//
// The unit cell is cut into n[0]·n[1]·n[2] bins, each about as wide as the typical reach; every
// point lies in the bin of its coordinates brought into [0, 1). A point whose image lies within
// reach differs from the centre by at most reach / h along each axis (h: the distance between
// adjacent lattice planes), modulo whole cells, so only the bins of that window (wrapped around
// the cell) are looked at. When the window covers the cell along an axis, that axis is taken
// whole; when nothing can be bounded (no plane spacing, a coordinate or reach that is not a
// finite number), Select says so and the caller takes every point.
class LatticeGrid {
public:
    // Fractional coordinates beyond this are not binned: their fractional part would lose the
    // precision the margins below rely on.
    static constexpr double kMaxCoordinate = 1e5;
    // Relative and absolute (Å) margin of the reach, as in the searches' own range tests.
    static constexpr double kReachMargin = 1e-9;
    // Fractional margin of the window, far above the rounding of the coordinates.
    static constexpr double kFractionMargin = 1e-7;

    LatticeGrid() = default;

    // points: fractional coordinates, 0-based; h: the distances between adjacent lattice planes
    // (100), (010), (001) in Å; typicalReach: the usual search radius in Å, which sizes the bins.
    LatticeGrid(const std::vector<std::array<double, 3>>& points, const std::array<double, 3>& h,
                double typicalReach)
        : count_(points.size()) {
        usable_ = !points.empty() && std::isfinite(typicalReach) && typicalReach > 0;
        for (std::size_t a = 0; a < 3 && usable_; ++a) {
            usable_ = h[a] > 0 && std::isfinite(h[a]);
            h_[a] = h[a];
        }
        for (const auto& p : points) {
            if (!usable_) break;
            for (double v : p)
                if (!(std::fabs(v) < kMaxCoordinate)) usable_ = false;
        }
        if (!usable_) return;
        // Bins no narrower than the typical reach, and not many more bins than points.
        const double maxBins = 2.0 * static_cast<double>(points.size()) + 64;
        for (std::size_t a = 0; a < 3; ++a)
            n_[a] = static_cast<int>(std::clamp(std::floor(h[a] / typicalReach), 1.0, 1024.0));
        while (static_cast<double>(n_[0]) * n_[1] * n_[2] > maxBins) {
            int* widest = std::max_element(n_.begin(), n_.end());
            *widest = std::max(1, *widest / 2);
        }
        const std::size_t bins = static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) *
                                 static_cast<std::size_t>(n_[2]);
        start_.assign(bins + 1, 0);
        std::vector<std::size_t> binOf(points.size());
        for (std::size_t j = 0; j < points.size(); ++j) {
            std::size_t bin = 0;
            for (std::size_t a = 0; a < 3; ++a) {
                const double v = points[j][a];
                const int b = std::clamp(static_cast<int>(std::floor((v - std::floor(v)) * n_[a])), 0, n_[a] - 1);
                bin = bin * static_cast<std::size_t>(n_[a]) + static_cast<std::size_t>(b);
            }
            binOf[j] = bin;
            ++start_[bin + 1];
        }
        for (std::size_t b = 0; b < bins; ++b) start_[b + 1] += start_[b];
        members_.resize(points.size());
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t j = 0; j < points.size(); ++j) members_[fill[binOf[j]]++] = static_cast<int>(j);
    }

    bool Usable() const { return usable_; }

    // Fills out with the indices (0-based, ascending) of the points that may have an image
    // within reach of (x, y, z). False when the grid cannot bound the search: out is then left
    // empty and the caller must take every point. A negative reach picks nothing.
    bool Select(double x, double y, double z, double reach, std::vector<int>& out) const {
        out.clear();
        if (!usable_ || std::isnan(reach) || !std::isfinite(reach)) return false;
        if (reach < 0) return true;
        const std::array<double, 3> p{x, y, z};
        std::array<int, 3> lo{}, len{};
        bool whole = true;
        for (std::size_t a = 0; a < 3; ++a) {
            if (!(std::fabs(p[a]) < kMaxCoordinate)) return false;
            const double w = (reach * (1 + kReachMargin) + kReachMargin) / h_[a] + kFractionMargin;
            const double first = std::floor((p[a] - w) * n_[a]), last = std::floor((p[a] + w) * n_[a]);
            if (!(last - first + 1 < n_[a])) {
                lo[a] = 0;
                len[a] = n_[a];
            } else {
                whole = false;
                const int f = static_cast<int>(first);
                lo[a] = ((f % n_[a]) + n_[a]) % n_[a];
                len[a] = static_cast<int>(last - first) + 1;
            }
        }
        if (whole) return false;  // the window is the whole cell: every point, as without a grid
        for (int i = 0; i < len[0]; ++i) {
            const std::size_t bx = static_cast<std::size_t>((lo[0] + i) % n_[0]);
            for (int k = 0; k < len[1]; ++k) {
                const std::size_t by = static_cast<std::size_t>((lo[1] + k) % n_[1]);
                for (int l = 0; l < len[2]; ++l) {
                    const std::size_t bz = static_cast<std::size_t>((lo[2] + l) % n_[2]);
                    const std::size_t bin = (bx * static_cast<std::size_t>(n_[1]) + by) * static_cast<std::size_t>(n_[2]) + bz;
                    out.insert(out.end(), members_.begin() + static_cast<std::ptrdiff_t>(start_[bin]),
                               members_.begin() + static_cast<std::ptrdiff_t>(start_[bin + 1]));
                }
            }
        }
        std::sort(out.begin(), out.end());
        return true;
    }

    // Number of points the grid was built on.
    std::size_t Size() const { return count_; }

private:
    std::size_t count_ = 0;
    bool usable_ = false;
    std::array<double, 3> h_{0, 0, 0};
    std::array<int, 3> n_{1, 1, 1};
    std::vector<std::size_t> start_;  // bin b holds members_[start_[b] .. start_[b + 1])
    std::vector<int> members_;
};

// The distances between adjacent lattice planes (100), (010), (001) of a cell (edges in Å,
// angles in radians); zeros for a cell without volume.
inline std::array<double, 3> PlaneSpacings(double a, double b, double c, double alpha, double beta,
                                           double gamma) {
    const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
    const double vol2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    const double v = vol2 > 0 ? a * b * c * std::sqrt(vol2) : 0;
    const double sa = std::sin(alpha), sb = std::sin(beta), sg = std::sin(gamma);
    if (!(v > 0) || !std::isfinite(v)) return {0, 0, 0};
    return {sa != 0 ? v / (b * c * std::fabs(sa)) : 0, sb != 0 ? v / (a * c * std::fabs(sb)) : 0,
            sg != 0 ? v / (a * b * std::fabs(sg)) : 0};
}

}  // namespace quarzel
