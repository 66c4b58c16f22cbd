// Convex hull of a set of points in space (qhull, reentrant API): its facets as planar polygons.
#include "geometry/hull.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace quarzel {

namespace {

// A stream that swallows qhull's diagnostics: the core prints nothing, a failed hull is reported
// by its caller.
struct SilentStream {
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream keeps the written text in buffer; the destructor closes the stream before
    // freeing buffer, since closing is what last updates it.
    FILE* file = open_memstream(&buffer, &size);
    ~SilentStream() {
        if (file) std::fclose(file);
        std::free(buffer);
    }
};

}  // namespace

Span SpanOf(const std::vector<Vec3>& pts, double tol, Vec3& normal) {
    normal = {0, 0, 1};
    if (pts.size() < 2) return Span::kPoint;
    // The two points farthest apart along the first point's farthest partner, then the point
    // farthest from their line, then the point farthest from their plane.
    std::size_t a = 0, b = 0;
    double best = -1;
    // b is the point farthest from the first one, then a the point farthest from b; best ends as
    // their distance, so when it is within tol every point lies within tol of b.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double d = Norm(Sub(pts[i], pts[0]));
        if (d > best) best = d, b = i;
    }
    best = -1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double d = Norm(Sub(pts[i], pts[b]));
        if (d > best) best = d, a = i;
    }
    if (best <= tol) return Span::kPoint;
    const Vec3 u = Sub(pts[b], pts[a]);
    const double ul = Norm(u);
    std::size_t c = a;
    best = -1;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Distance of each point from the line a–b: |u × (p − a)| / |u|.
        const double d = Norm(Cross(u, Sub(pts[i], pts[a]))) / ul;
        if (d > best) best = d, c = i;
    }
    if (best <= tol) {
        // Any normal of the line.
        const Vec3 e = std::fabs(u[0]) < std::fabs(u[1]) ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 n = Cross(u, e);
        const double nl = Norm(n);
        normal = {n[0] / nl, n[1] / nl, n[2] / nl};
        return Span::kLine;
    }
    const Vec3 n = Cross(u, Sub(pts[c], pts[a]));
    const double nl = Norm(n);
    normal = {n[0] / nl, n[1] / nl, n[2] / nl};
    best = 0;
    // A plane only when every point lies within tol of the plane through a, b and c.
    for (const Vec3& p : pts) best = std::max(best, std::fabs(Dot(normal, Sub(p, pts[a]))));
    return best <= tol ? Span::kPlane : Span::kSpace;
}

std::optional<std::vector<HullFacet>> ConvexHull(const std::vector<Vec3>& pts) {
    if (pts.size() < 4) return std::nullopt;
    std::vector<coordT> coords;
    coords.reserve(pts.size() * 3);
    // qhull takes the coordinates as one flat x, y, z array; False tells it not to free that
    // array.
    for (const Vec3& p : pts) coords.insert(coords.end(), p.begin(), p.end());
    SilentStream err;
    if (!err.file) return std::nullopt;
    qhT qhData;
    qhT* qh = &qhData;
    qh_zero(qh, err.file);
    // Default options: facets coplanar within rounding are merged into one.
    char options[] = "qhull";
    // A non-zero code leaves the result empty; qhull's memory is freed either way.
    const int code = qh_new_qhull(qh, 3, static_cast<int>(pts.size()), coords.data(), False, options,
                                  nullptr, err.file);
    std::optional<std::vector<HullFacet>> result;
    if (code == 0) {
        std::vector<HullFacet> facets;
        facetT* facet;
        vertexT *vertex, **vertexp;
        // Vertex numbers are 0-based indices into pts from qh_pointid, sorted ascending; normal
        // and offset give the facet's plane as normal·p + offset = 0, with qhull's outward normal.
        FORALLfacets {
            HullFacet f;
            FOREACHvertex_(facet->vertices) f.vertices.push_back(qh_pointid(qh, vertex->point));
            std::sort(f.vertices.begin(), f.vertices.end());
            f.normal = {facet->normal[0], facet->normal[1], facet->normal[2]};
            f.offset = facet->offset;
            facets.push_back(std::move(f));
        }
        result = std::move(facets);
    }
    // qh_freeqhull keeps the short-memory pool, which qh_memfreeshort then releases.
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    return result;
}

double HullVolume(const std::vector<Vec3>& pts, const std::vector<HullFacet>& facets) {
    Vec3 c{0, 0, 0};
    for (const Vec3& p : pts) c = {c[0] + p[0], c[1] + p[1], c[2] + p[2]};
    const double n = static_cast<double>(pts.size());
    c = {c[0] / n, c[1] / n, c[2] / n};
    double v = 0;
    for (const HullFacet& f : facets) {
        const std::vector<int> ring = CyclicOrder(pts, f.vertices, f.normal);
        for (std::size_t t = 1; t + 1 < ring.size(); ++t) {
            const Vec3 a = Sub(pts[static_cast<std::size_t>(ring[0])], c);
            const Vec3 b = Sub(pts[static_cast<std::size_t>(ring[t])], c);
            const Vec3 d = Sub(pts[static_cast<std::size_t>(ring[t + 1])], c);
            // Fan from ring[0] about the centroid c: a·(b×d)/6 is the signed volume of the
            // tetrahedron c, ring[0], ring[t], ring[t+1], positive when the facet's normal points
            // away from c, as the ring runs counter-clockwise about that normal.
            v += Dot(a, Cross(b, d)) / 6;
        }
    }
    return v;
}

std::vector<int> CyclicOrder(const std::vector<Vec3>& pts, const std::vector<int>& corners, const Vec3& normal) {
    Vec3 c{0, 0, 0};
    for (int i : corners) {
        const Vec3& p = pts[static_cast<std::size_t>(i)];
        c = {c[0] + p[0], c[1] + p[1], c[2] + p[2]};
    }
    const double n = static_cast<double>(corners.size());
    c = {c[0] / n, c[1] / n, c[2] / n};
    // In-plane axes: e1 towards the corner farthest from the centre, e2 = normal × e1.
    Vec3 e1{0, 0, 0};
    double far = -1;
    for (int i : corners) {
        const Vec3 d = Sub(pts[static_cast<std::size_t>(i)], c);
        if (Norm(d) > far) far = Norm(d), e1 = d;
    }
    const Vec3 e2 = Cross(normal, e1);
    std::vector<std::pair<double, int>> byAngle;
    for (int i : corners) {
        const Vec3 d = Sub(pts[static_cast<std::size_t>(i)], c);
        // atan2 gives angles in (−π, π] about the normal: sorting them runs the corners
        // counter-clockwise seen from the normal's tip, and equal angles fall back to the corner
        // index.
        byAngle.push_back({std::atan2(Dot(d, e2), Dot(d, e1)), i});
    }
    std::sort(byAngle.begin(), byAngle.end());
    std::vector<int> ring;
    for (const auto& [angle, i] : byAngle) ring.push_back(i);
    return ring;
}

}  // namespace quarzel
