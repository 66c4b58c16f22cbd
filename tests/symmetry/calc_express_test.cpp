// Tests of the expression evaluator on symmetry-operator components and on its error cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "symmetry/calc_express.hpp"

namespace quarzel {
namespace {

// One formula, the variable names bound in list order to argument indices, their values, and the
// result worked out by hand.
struct ExprCase {
    const char* text;
    std::vector<std::string> names;
    std::vector<double> values;
    double expected;  // by hand
};

class EvaluatesTo : public ::testing::TestWithParam<ExprCase> {};

TEST_P(EvaluatesTo, Value) {
    const ExprCase& c = GetParam();
    TCalcExpress ce;
    ce.init(c.text);
    ce.SetVariables(c.names);
    ASSERT_FALSE(ce.Err()) << c.text;
    ASSERT_TRUE(ce.HasTree()) << c.text;
    // Fewer than three values are padded with zeros, since calc is passed 2, the highest index it
    // may read.
    std::vector<double> args = c.values;
    args.resize(3, 0.0);
    EXPECT_NEAR(ce.calc(args, 2), c.expected, 1e-12) << c.text;
}

// The results follow the grammar: "2^3^2" gives (2^3)^2 = 8^2 = 64 because ^ groups to the left,
// and "-1/2+x" gives -0.5 + 0.1 = -0.4 because "-1" is read as one number.
INSTANTIATE_TEST_SUITE_P(
    OperatorComponents, EvaluatesTo,
    ::testing::Values(
        ExprCase{"-x+1/2", {"x"}, {0.2}, 0.3}, ExprCase{"x-y", {"x", "y"}, {0.5, 0.25}, 0.25},
        ExprCase{"y-x", {"x", "y"}, {0.5, 0.25}, -0.25}, ExprCase{"1/2+z", {"z"}, {0.3}, 0.8},
        ExprCase{"-x+y", {"x", "y"}, {0.3333, 0.6667}, 0.3334},
        ExprCase{"x+1/3", {"x"}, {0.1}, 0.1 + 1.0 / 3},
        ExprCase{"X+1", {"x"}, {0.25}, 1.25},             // capitals are lower-cased
        ExprCase{" - z + 3/4 ", {"z"}, {0.5}, 0.25},      // blanks
        ExprCase{"+x", {"x"}, {0.4}, 0.4},
        ExprCase{"-1/2+x", {"x"}, {0.1}, -0.4},           // "-1" is one number token
        ExprCase{"0.5-x", {"x"}, {0.1}, 0.4},
        ExprCase{"1/2-x-y", {"x", "y"}, {0.1, 0.2}, 0.2},  // left-associative
        ExprCase{"y", {"x", "y", "z"}, {0.1, 0.2, 0.3}, 0.2},
        ExprCase{"-x*2", {"x"}, {0.3}, -0.6}, ExprCase{"(-1)*x", {"x"}, {0.3}, -0.3},
        ExprCase{"2^3^2", {}, {}, 64},                    // (2^3)^2
        ExprCase{"x^(-2)", {"x"}, {2}, 0.25}, ExprCase{"(-2)^2", {}, {}, 4},
        ExprCase{"1.5e-3", {}, {}, 0.0015}, ExprCase{"2E2", {}, {}, 200},
        ExprCase{"sgn(-3)", {}, {}, -1}, ExprCase{"sign(2)", {}, {}, 1}, ExprCase{"h(0)", {}, {}, 1},
        ExprCase{"heaviside(-1)", {}, {}, 0}, ExprCase{"abs(-x)", {"x"}, {0.7}, 0.7},
        ExprCase{"ctg(1)*tg(1)", {}, {}, 1}, ExprCase{"cth(1)*th(1)", {}, {}, 1},
        ExprCase{"sqrt(16)+ln(exp(2))", {}, {}, 6}, ExprCase{"ch(0)+sh(0)", {}, {}, 1},
        ExprCase{"arcctg(1)+arctg(1)", {}, {}, 1.5707963267948966},
        ExprCase{"cos(0)-sin(0)+arcsin(1)-arccos(0)", {}, {}, 1}));

class SyntaxError : public ::testing::TestWithParam<const char*> {};

// A failed parse sets Err and drops the tree, and calc then returns NaN instead of a value from an
// earlier formula.
TEST_P(SyntaxError, LeavesNoTree) {
    TCalcExpress ce;
    ce.init(GetParam());
    ce.SetVariables({"x", "y", "z"});
    EXPECT_TRUE(ce.Err()) << GetParam();
    EXPECT_FALSE(ce.HasTree()) << GetParam();
    const double args[3] = {0.1, 0.2, 0.3};
    EXPECT_TRUE(std::isnan(ce.calc(args, 2))) << GetParam();
}

// These are refused: a sign after an operator, a variable exponent, a number without a digit on
// both sides of its point or with an incomplete exponent, unbalanced brackets, two operands side
// by side ("2x", "x y"), a function without brackets, and characters outside the grammar.
INSTANTIATE_TEST_SUITE_P(
    Garbage, SyntaxError,
    ::testing::Values("x*-1",           // a sign only at the start or after "("
                      "x^y",            // the exponent must be a number
                      "1.e5", "1e", "1e+", ".5", "(x+1", "x+1)", "", "x+", "x y",
                      "sin x", "x,y", "x$", "[x]", "x+1/2;", "x+\xc3\xa9", "2x", "1/2x"));

// "q" is not among the bound names, so the parse still builds a tree but evaluation gives NaN
// instead of reading an index past args.
TEST(CalcExpress, UnknownVariableGivesNaNWithoutReadingPastArguments) {
    TCalcExpress ce;
    ce.init("x+q");
    ce.SetVariables({"x", "y", "z"});
    ASSERT_TRUE(ce.HasTree());
    const double args[3] = {0.1, 0.2, 0.3};
    EXPECT_TRUE(std::isnan(ce.calc(args, 2)));
}

TEST(CalcExpress, VariableBeyondArgumentsGivesNaN) {
    TCalcExpress ce;
    ce.init("z");
    ce.SetVariables({"x", "y", "z"});
    const double args[2] = {0.1, 0.2};
    EXPECT_TRUE(std::isnan(ce.calc(args, 2)));  // n says 3 values, only 2 given
    const double three[3] = {0.1, 0.2, 0.3};
    // SetVariables binds z to index 2, so n = 1 leaves it out of range and gives NaN, while n = 2
    // reads 0.3.
    EXPECT_TRUE(std::isnan(ce.calc(three, 1)));  // z is index 2, beyond n = 1
    EXPECT_DOUBLE_EQ(ce.calc(three, 2), 0.3);
}

// The tree parsed from "x-y" is rebound by position: y now reads index 0 and x reads index 1, so
// the result is 0.5 - 0.25 = 0.25.
TEST(CalcExpress, SetVariablesReindexesTheParsedFormula) {
    TCalcExpress ce;
    ce.init("x-y");
    ce.SetVariables({"y", "x"});
    const double args[3] = {0.25, 0.5, 0};  // y = 0.25, x = 0.5
    EXPECT_DOUBLE_EQ(ce.calc(args, 2), 0.25);
}

TEST(CalcExpress, NewParseAfterAFailureWorks) {
    TCalcExpress ce;
    ce.init("x*-1");
    ASSERT_TRUE(ce.Err());
    // A new init clears the earlier error. "1/4" uses no variables, so n = 0 is enough to evaluate
    // it.
    ce.init("1/4");
    EXPECT_FALSE(ce.Err());
    const double none[1] = {0};
    EXPECT_DOUBLE_EQ(ce.calc(none, 0), 0.25);
}

// Crafted operators that used to exhaust the stack of the parser or of the evaluator: refused
// like a syntax error, while texts within the bounds still evaluate.
TEST(CalcExpress, DeepOrLongTextsAreRefusedWithinBoundsEvaluated) {
    // nested(d) is d opening brackets, "x" and d closing brackets, 2d + 1 characters. sum(t) is
    // "x" followed by t - 1 copies of "+0", 2t - 1 characters. Both keep the value of x, 0.25.
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '(') + "x" + std::string(depth, ')');
    };
    const auto sum = [](std::size_t terms) {
        std::string s = "x";
        for (std::size_t i = 1; i < terms; ++i) s += "+0";
        return s;
    };
    const double args[3] = {0.25, 0, 0};
    struct Case {
        std::string text;
        bool refused;
    };
    // Depth kMaxDepth passes and one more level is refused. The "(" of sin adds a level of its
    // own. Blanks count toward kMaxLength. sum(kMaxLength / 2) stays just under that length.
    const Case cases[] = {
        {nested(30000), true},                                      // a 60 KB component
        {sum(200000), true},                                        // 400 KB of terms
        {nested(TCalcExpress::kMaxDepth + 1), true},
        {"sin(" + nested(TCalcExpress::kMaxDepth) + ")", true},     // a function's "(" counts
        {std::string(TCalcExpress::kMaxLength + 1, ' ') + "x", true},
        {nested(TCalcExpress::kMaxDepth), false},
        {sum(TCalcExpress::kMaxLength / 2), false},                 // 999 characters
    };
    for (const Case& c : cases) {
        // Each case gets a new evaluator, so one refusal cannot carry over into the next case.
        TCalcExpress ce;
        ce.init(c.text);
        ce.SetVariables({"x", "y", "z"});
        EXPECT_EQ(ce.Err(), c.refused) << c.text.size() << " characters";
        EXPECT_EQ(ce.HasTree(), !c.refused) << c.text.size() << " characters";
        if (!c.refused) {
            EXPECT_DOUBLE_EQ(ce.calc(args, 2), 0.25);
        }
    }
}

// A default-constructed evaluator already holds a formula that evaluates to 0 and reports no
// error.
TEST(CalcExpress, StartsWithFormulaZero) {
    TCalcExpress ce;
    EXPECT_FALSE(ce.Err());
    EXPECT_TRUE(ce.HasTree());
    const double none[1] = {0};
    EXPECT_DOUBLE_EQ(ce.calc(none, 0), 0);
}

}  // namespace
}  // namespace quarzel
