// Shapes of the example structures: the best reference shape agrees with the ideal-polyhedron
// name of the geometry stage wherever both describe the same ligands.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "geometry/pol_geometry.hpp"
#include "input/cif_reader.hpp"
#include "host/run.hpp"
#include "report/shape_table.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

TEST(ShapeExamples, BestShapeMatchesTheIdealPolyhedronName) {
    const std::map<std::string, std::string> code = {
        {"tetrahedron", "T-4"},         {"square planar", "SP-4"},        {"trigonal bipyramid", "TBPY-5"},
        {"octahedron", "OC-6"},         {"trigonal prism", "TPR-6"},      {"pentagonal bipyramid", "PBPY-7"},
        {"monocapped trigonal prism", "CTPR-7"}, {"cube", "CU-8"},        {"square antiprism", "SAPR-8"},
        {"bicapped trigonal prism", "BTPR-8"},   {"tricapped trigonal prism", "TCTPR-9"},
        {"icosahedron", "IC-12"},       {"cubeoctahedron", "CO-12"},      {"hexagonal prism", "HPR-12"},
        {"trigonal planar", "TP-3"}};
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() + "/examples")) {
        for (bool cations : {true, false}) {
            auto m = std::make_unique<Model>();
            SetDefaultSettings(*m);
            RecordingSink sink;
            ASSERT_TRUE(ReadCifFile(*m, entry.path().string(), sink));
            m->ShowCations = cations;
            ASSERT_TRUE(Calculate(*m, sink));
            ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
            const int ca = cations ? 1 : 2;
            for (const ShapeRow& row : ShapeRows(*m)) {
                if (row.cation != cations) continue;
                const TAtoms& a = m->Side(ca)[static_cast<std::size_t>(row.index)];
                auto it = code.find(a.IdealPolyhedron);
                // The name is given for all ligands within the radius; compare where those are
                // the polyhedron's ligands.
                if (it == code.end() || row.coordination != a.Coor) continue;
                EXPECT_EQ(row.shape.best, it->second) << entry.path().filename() << " " << a.Atomlabel;
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 6);  // halite Na and Cl, perovskite Sr and Ti, fluorite Ca and F at least
}

}  // namespace
}  // namespace quarzel
