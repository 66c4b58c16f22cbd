// Cell list for searches of lattice images within a distance: the points of a cell binned so that
// a search looks only at the bins around its centre and grows linearly with the cell.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

namespace quarzel {

// Relative and absolute margin (Å) added to the reach of a look-up.
inline constexpr double kReachMargin = 1e-9;
// One lattice image of point j: the point shifted by (tx, ty, tz) whole cells.
struct LatticeImage {
    int j, tx, ty, tz;
    bool operator<(const LatticeImage& o) const {
        if (j != o.j) return j < o.j;
        if (tx != o.tx) return tx < o.tx;
        if (ty != o.ty) return ty < o.ty;
        return tz < o.tz;
    }
};

// Translations tried per axis: the candidate itself and its neighbours one cell away.
inline constexpr int kMaxTrans = 1;
// Coordinates beyond this are not binned (their cell index would not fit); such a set of points
// is searched pair by pair.
inline constexpr double kMaxBinnedCoordinate = 1e5;
// Extra fractional margin of a grid look-up, far above the rounding of the coordinates, so the
// grid always returns every image the exact test could accept.
inline constexpr double kGridMargin = 1e-7;

// Cell list of points given in fractional coordinates (1-based, element 0 unused): the unit cell cut into n[0]·n[1]·n[2] bins, each at least as wide
// as the typical search reach, so a centre looks only at the bins around it and the search grows
// linearly with the cell. Every candidate lies in the bin of its coordinates brought into [0, 1);
// a look-up walks the bins of the extended lattice and turns them back into translations.
class LatticeGrid {
public:
    // h: the distances between adjacent lattice planes (100), (010), (001), in Å; reach: the
    // typical search radius in Å, which sizes the bins.
    LatticeGrid(const std::vector<std::array<double, 3>>& points, const std::array<double, 3>& h, double reach) {
        const int count = static_cast<int>(points.size()) - 1;
        usable_ = count > 0 && std::isfinite(reach) && reach > 0;
        for (int a = 0; a < 3 && usable_; ++a) {
            usable_ = h[a] > 0 && std::isfinite(h[a]);
            h_[a] = h[a];
        }
        for (int j = 1; j <= count && usable_; ++j) {
            for (double v : points[static_cast<std::size_t>(j)])
                if (!(std::fabs(v) < kMaxBinnedCoordinate)) usable_ = false;
        }
        if (!usable_) return;
        // Bins no narrower than the reach, and not many more bins than candidates.
        const double maxBins = 4.0 * count + 64;
        for (int a = 0; a < 3; ++a) n_[a] = static_cast<int>(std::clamp(std::floor(h[a] / reach), 1.0, 1024.0));
        while (static_cast<double>(n_[0]) * n_[1] * n_[2] > maxBins) {
            int* widest = std::max_element(n_, n_ + 3);
            *widest = std::max(1, *widest / 2);
        }
        const std::size_t bins = static_cast<std::size_t>(n_[0]) * static_cast<std::size_t>(n_[1]) * static_cast<std::size_t>(n_[2]);
        start_.assign(bins + 1, 0);
        std::vector<std::size_t> binOf(static_cast<std::size_t>(count) + 1, 0);
        floors_.assign(static_cast<std::size_t>(count) + 1, {0, 0, 0});
        lowFloor_ = {0, 0, 0};
        highFloor_ = {0, 0, 0};
        for (int j = 1; j <= count; ++j) {
            const auto& v = points[static_cast<std::size_t>(j)];
            std::size_t bin = 0;
            for (int a = 0; a < 3; ++a) {
                const double fl = std::floor(v[a]);
                const int b = std::clamp(static_cast<int>(std::floor((v[a] - fl) * n_[a])), 0, n_[a] - 1);
                auto& f = floors_[static_cast<std::size_t>(j)][static_cast<std::size_t>(a)];
                f = static_cast<int>(fl);
                if (j == 1 || f < lowFloor_[static_cast<std::size_t>(a)]) lowFloor_[static_cast<std::size_t>(a)] = f;
                if (j == 1 || f > highFloor_[static_cast<std::size_t>(a)]) highFloor_[static_cast<std::size_t>(a)] = f;
                bin = bin * static_cast<std::size_t>(n_[a]) + static_cast<std::size_t>(b);
            }
            binOf[static_cast<std::size_t>(j)] = bin;
            ++start_[bin + 1];
        }
        for (std::size_t b = 0; b < bins; ++b) start_[b + 1] += start_[b];
        members_.resize(static_cast<std::size_t>(count));
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (int j = 1; j <= count; ++j) members_[fill[binOf[static_cast<std::size_t>(j)]]++] = j;
    }

    bool Usable() const { return usable_; }

    // Appends every image (translations within ±kMaxTrans) that may lie within reach of the
    // point (x, y, z); false when the point cannot be looked up (the caller then tries all).
    bool Collect(double x, double y, double z, double reach, std::vector<LatticeImage>& out) const {
        const double p[3] = {x, y, z};
        if (!std::isfinite(reach)) return false;
        int lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            if (!(std::fabs(p[a]) < kMaxBinnedCoordinate)) return false;
            const double w = (reach * (1 + kReachMargin) + kReachMargin) / h_[a] + kGridMargin;
            const double first = std::floor((p[a] - w) * n_[a]);
            const double last = std::floor((p[a] + w) * n_[a]);
            // Only cells whose translation stays within ±kMaxTrans for some candidate.
            const double minCell = static_cast<double>(lowFloor_[static_cast<std::size_t>(a)] - kMaxTrans) * n_[a];
            const double maxCell = static_cast<double>(highFloor_[static_cast<std::size_t>(a)] + kMaxTrans + 1) * n_[a] - 1;
            lo[a] = static_cast<int>(std::max(first, minCell));
            hi[a] = static_cast<int>(std::min(last, maxCell));
            if (lo[a] > hi[a]) return true;
        }
        for (int cx = lo[0]; cx <= hi[0]; ++cx) {
            const auto [kx, bx] = Split(cx, n_[0]);
            for (int cy = lo[1]; cy <= hi[1]; ++cy) {
                const auto [ky, by] = Split(cy, n_[1]);
                for (int cz = lo[2]; cz <= hi[2]; ++cz) {
                    const auto [kz, bz] = Split(cz, n_[2]);
                    const std::size_t bin = (static_cast<std::size_t>(bx) * static_cast<std::size_t>(n_[1]) + static_cast<std::size_t>(by)) * static_cast<std::size_t>(n_[2]) + static_cast<std::size_t>(bz);
                    for (std::size_t e = start_[bin]; e < start_[bin + 1]; ++e) {
                        const int j = members_[e];
                        const auto& f = floors_[static_cast<std::size_t>(j)];
                        const int tx = kx - f[0], ty = ky - f[1], tz = kz - f[2];
                        if (std::abs(tx) > kMaxTrans || std::abs(ty) > kMaxTrans || std::abs(tz) > kMaxTrans) continue;
                        out.push_back({j, tx, ty, tz});
                    }
                }
            }
        }
        return true;
    }

private:
    // Cell index of the extended lattice → (lattice translation, bin inside the unit cell).
    static std::pair<int, int> Split(int cell, int n) {
        const int k = cell >= 0 ? cell / n : -((-cell + n - 1) / n);
        return {k, cell - k * n};
    }

    bool usable_ = false;
    double h_[3] = {0, 0, 0};
    int n_[3] = {1, 1, 1};
    std::vector<std::size_t> start_;
    std::vector<int> members_;
    std::vector<std::array<int, 3>> floors_;
    std::array<int, 3> lowFloor_{}, highFloor_{};
};

// Every image of points 1..count within ±kMaxTrans, in search order, for what the grid cannot serve.
inline void AllLatticeImages(int count, std::vector<LatticeImage>& out) {
    for (int j = 1; j <= count; ++j)
        for (int tx = -kMaxTrans; tx <= kMaxTrans; ++tx)
            for (int ty = -kMaxTrans; ty <= kMaxTrans; ++ty)
                for (int tz = -kMaxTrans; tz <= kMaxTrans; ++tz) out.push_back({j, tx, ty, tz});
}


}  // namespace quarzel
