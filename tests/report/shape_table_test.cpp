// The shape table's CSV lines: quoting, separators and values that do not apply.
#include <gtest/gtest.h>

#include "report/shape_table.hpp"

namespace quarzel {
namespace {

TEST(ShapeCsv, FieldsHoldingTheSeparatorAreQuotedAndMissingValuesAreEmpty) {
    ShapeRow r;
    r.structure = "Fe,Mg \"olivine\"";
    r.cation = false;
    r.centre = "O1";
    r.coordination = 3;
    r.shape = AnalyseShape({0, 0, 0}, {{1, 0, 0}, {-0.5, 0.8660254037844386, 0}, {-0.5, -0.8660254037844386, 0}});
    r.baur = 0.01234;
    r.econ = 2.9996;
    const auto comma = ShapeCsvLines({r}, ",");
    ASSERT_EQ(comma.size(), 2u);
    EXPECT_EQ(comma[1], "\"Fe,Mg \"\"olivine\"\"\",anion,O1,3,TP-3,0.000,vT-3,3.030,,,,0.0000,0.0123,3.000,0.0000");
    const auto semicolon = ShapeCsvLines({r}, ";");
    EXPECT_EQ(semicolon[1].rfind("\"Fe,Mg \"\"olivine\"\"\";anion;O1;3;TP-3;0.000;", 0), 0u);
    EXPECT_EQ(semicolon[0].find(','), std::string::npos);  // the header holds no separator either way
}

}  // namespace
}  // namespace quarzel
