// The polyhedron geometry run: faces and volume, centroid, ideal polyhedron and dihedral angles in order.
#include "geometry/pol_geometry.hpp"

#include <chrono>

#include "geometry/centroid.hpp"
#include "geometry/dihedrals.hpp"
#include "geometry/faces.hpp"
#include "geometry/ideal_polyhedron.hpp"

namespace quarzel {

bool RunPolyhedronGeometry(Model& m, MessageSink& sink) {
    const auto start = std::chrono::steady_clock::now();
    const int ca = m.ShowCations ? 1 : 2;
    InitializeFaces(m);
    if (GetVolume(m, ca, sink)) {
        m.ShowingPolGeom = false;
        return false;
    }
    // A centroid that cannot be found has been reported; the later stages still run.
    GetCentroids(m, ca, sink);
    GetIdealPolyhedra(m, ca);
    GetDihedrals(m, ca);
    m.timeelapsed3 = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.ShowingPolGeom = true;
    return true;
}

}  // namespace quarzel
