// The named roundings give exactly the numbers the printed texts read back as.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/rounding.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

// Each value must round to exactly what its general text parses back to, and printing the rounded
// value must give the same text, so the rounding never shows in printed output.
TEST(Rounding, FifteenDigitsAsTheGeneralTextReadsBack) {
    const double values[] = {0.1 + 0.2, 2.8200000000000003, 1.9999999999999998, 1e-7, 123456789.12345679,
                             -3.141592653589793, 1e20, 5e-324, 0.0, -0.0, 9.999999999999999e14};
    for (double v : values) {
        SCOPED_TRACE(v);
        const double r = RoundTo15Digits(v);
        EXPECT_EQ(r, xStrToFloat(xFloatToStr(v)));
        EXPECT_EQ(xFloatToStr(r), xFloatToStr(v));  // the text does not change
    }
    // 0.1 + 0.2 is stored as 0.30000000000000004; its 15-digit text is 0.3, so the rounded value
    // is the double nearest 0.3.
    EXPECT_EQ(RoundTo15Digits(0.1 + 0.2), 0.3);
    // Not-a-number and infinity have no digits to round and come back as themselves.
    EXPECT_TRUE(std::isnan(RoundTo15Digits(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundTo15Digits(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(Rounding, ThreeDecimalsAsTheReportColumnShows) {
    struct Case {
        double v, rounded;
    };
    // Rounding is away from zero from the half on: 0.0005001 goes up to 0.001 and -2.0006 down to
    // -2.001, while 1.23449 rounds once, to 1.234, not by way of 1.2345.
    const Case cases[] = {{0.0004, 0.0}, {0.0005001, 0.001}, {1.23449, 1.234}, {-2.0006, -2.001}, {7.0, 7.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTo3Decimals(c.v), c.rounded) << c.v;
        EXPECT_EQ(RoundTo3Decimals(c.v), xStrToFloat(FF("0.000", c.v))) << c.v;
    }
}

TEST(Rounding, SevenDecimalsGiveTheTextAndItsValue) {
    struct Case {
        double v;
        const char* text;
        double value;
    };
    // -0.00000004 rounds to zero and its text has no minus sign; 4.99999999 carries into the
    // integer digit.
    const Case cases[] = {{3.14159265, "3.1415927", 3.1415927},
                          {-0.00000004, "0.0000000", 0.0},
                          {2.00000005001, "2.0000001", 2.0000001},
                          {-1.5, "-1.5000000", -1.5},
                          {4.99999999, "5.0000000", 5.0}};
    for (const Case& c : cases) {
        const RoundedText r = RoundTo7Decimals(c.v);
        EXPECT_EQ(r.text, FF("0.0000000", c.v)) << c.v;
        EXPECT_EQ(r.text, c.text) << c.v;
        EXPECT_EQ(r.value, c.value) << c.v;
    }
    // Not a number stays one instead of failing to read back.
    EXPECT_TRUE(std::isnan(RoundTo7Decimals(std::numeric_limits<double>::quiet_NaN()).value));
}

}  // namespace
}  // namespace quarzel
