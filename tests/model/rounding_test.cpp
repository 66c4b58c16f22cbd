// The named roundings give exactly the numbers the printed texts read back as.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/rounding.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

TEST(Rounding, FifteenDigitsAsTheGeneralTextReadsBack) {
    const double values[] = {0.1 + 0.2, 2.8200000000000003, 1.9999999999999998, 1e-7, 123456789.12345679,
                             -3.141592653589793, 1e20, 5e-324, 0.0, -0.0, 9.999999999999999e14};
    for (double v : values) {
        SCOPED_TRACE(v);
        const double r = RoundTo15Digits(v);
        EXPECT_EQ(r, xStrToFloat(xFloatToStr(v)));
        EXPECT_EQ(xFloatToStr(r), xFloatToStr(v));  // the text does not change
    }
    EXPECT_EQ(RoundTo15Digits(0.1 + 0.2), 0.3);
    EXPECT_TRUE(std::isnan(RoundTo15Digits(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundTo15Digits(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(Rounding, ThreeDecimalsAsTheReportColumnShows) {
    struct Case {
        double v, rounded;
    };
    const Case cases[] = {{0.0004, 0.0}, {0.0005001, 0.001}, {1.23449, 1.234}, {-2.0006, -2.001}, {7.0, 7.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTo3Decimals(c.v), c.rounded) << c.v;
        EXPECT_EQ(RoundTo3Decimals(c.v), xStrToFloat(FF("0.000", c.v))) << c.v;
    }
}

}  // namespace
}  // namespace quarzel
