// Convex hull of a set of points in space (qhull, reentrant API): its facets as planar polygons.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/vec3.hpp"

namespace quarzel {

// One facet of a convex hull: the indices of its corner points (into the input list, in no
// particular order) and its outward unit normal. Coplanar facets (within rounding) are one facet;
// points inside a facet or on an edge are no corners.
struct HullFacet {
    std::vector<int> vertices;
    Vec3 normal{};
    double offset = 0;  // normal · p + offset = 0 on the facet's plane
};

// What a set of points spans.
enum class Span { kPoint, kLine, kPlane, kSpace };

// The dimension of the set within tol (a length): kLine when every point lies within tol of the
// line through two of them, kPlane when within tol of a plane, kSpace otherwise. For kPlane and
// kLine, normal is a unit normal of the best plane (any one for a line).
Span SpanOf(const std::vector<Vec3>& pts, double tol, Vec3& normal);

// The facets of the convex hull of at least four points spanning space; nullopt when qhull
// cannot build it (the points are flat within its precision).
std::optional<std::vector<HullFacet>> ConvexHull(const std::vector<Vec3>& pts);

// Volume of the hull from its facets (the signed pyramids from an inner point).
double HullVolume(const std::vector<Vec3>& pts, const std::vector<HullFacet>& facets);

// The corners of a planar facet in cyclic order around its centre (counter-clockwise seen from
// the normal's side).
std::vector<int> CyclicOrder(const std::vector<Vec3>& pts, const std::vector<int>& corners, const Vec3& normal);

}  // namespace quarzel
