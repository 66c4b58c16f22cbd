// Tests of the text and number helpers: cleaning, columns, locale-free numbers, symbols, charges.
#include "model/text_helpers.hpp"

#include <gtest/gtest.h>

#include <clocale>

using namespace quarzel;

namespace {

struct FFCase {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(TextHelpers, FFRoundsHalfAwayFromZeroOnVisibleDecimals) {
    // Decimals come from the digits after the first point of the pattern; ties round away from
    // zero on the decimal value as shown, so 2.5 gives 3, -2.5 gives -3 and 9.995 carries into a
    // new integer digit as 10.00.
    const FFCase cases[] = {
        {"0.000", 1.0005, "1.001"},  // binary 1.000499999... but the user sees 1.0005
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.000", 2.0, "2.000"},
        {"0.000", -0.0004, "0.000"},  // no "-0.000"
        {"0.000", -0.0005, "-0.001"},
        {"0.00", 9.995, "10.00"},
        {"0.0.0000", 1.234565, "1.23457"},  // further points are ignored: five decimals
        {"0.0000000", 0.12345678, "0.1234568"},
        {"0.000", 123456.0, "123456.000"},
        {"0.0", 0.04, "0.0"},
        {"0.0", 0.05, "0.1"},
        {"", 0.5, "0.5"},  // empty pattern formats like xFloatToStr
    };
    for (const auto& c : cases) EXPECT_EQ(FF(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

TEST(TextHelpers, xFloatToStrShortestGeneralText) {
    // No trailing zeros are written, 1.0 giving "1"; 1/3 gives 15 significant digits and 0.1 + 0.2
    // prints as 0.3; 1e-6 and 1.5e-7 take an upper-case E exponent while 0.00001 stays in plain
    // decimals.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1"},      {0.5, "0.5"},           {-2.25, "-2.25"},  {0.1 + 0.2, "0.3"},
        {1e-6, "1E-6"},  {1.5e-7, "1.5E-7"},     {0.00001, "0.00001"}, {123456789012.5, "123456789012.5"},
        {0.0, "0"},      {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& [v, s] : cases) EXPECT_EQ(xFloatToStr(v), s) << v;
}

// Surrounding spaces, a leading plus and a final point are accepted; a comma, a lone or second
// point, an empty text and a trailing sign all throw ConversionError.
TEST(TextHelpers, xStrToFloatAcceptsPointOnlyAndRejectsGarbage) {
    EXPECT_DOUBLE_EQ(xStrToFloat("4.7544"), 4.7544);
    EXPECT_DOUBLE_EQ(xStrToFloat(" -0.5 "), -0.5);
    EXPECT_DOUBLE_EQ(xStrToFloat("+3"), 3.0);
    EXPECT_DOUBLE_EQ(xStrToFloat("90."), 90.0);
    for (const char* bad : {"?", ".", "", "1,5", "abc", "1.2.3", "2+"}) {
        EXPECT_THROW(xStrToFloat(bad), ConversionError) << bad;
    }
}

TEST(TextHelpers, NumbersIgnoreCommaLocale) {
    // The current locale name is copied before any change because the pointer setlocale returns
    // can be overwritten by the next call; it is restored at the end.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    EXPECT_EQ(FF("0.000", 1.5), "1.500");
    EXPECT_EQ(xFloatToStr(0.25), "0.25");
    EXPECT_DOUBLE_EQ(xStrToFloat("0.25"), 0.25);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextHelpers, GetColCollapsesSeparatorRuns) {
    // Columns are counted from 0 and a run of separators splits only once, so "a  b c" has b as
    // column 1.
    EXPECT_EQ(GetCol(' ', "a  b c", 1), "b");
    EXPECT_EQ(GetCol(' ', "a b c", 5), "c");  // beyond the last column: the last column
    // A leading separator makes an empty column 0, pushing a to column 1.
    EXPECT_EQ(GetCol(' ', " a b", 0), "");
    EXPECT_EQ(GetCol(' ', " a b", 1), "a");
    EXPECT_EQ(GetCol(',', "-x+1/2,y,z", 0), "-x+1/2");
    EXPECT_EQ(GetCol(',', "-x+1/2,y,z", 2), "z");
    EXPECT_EQ(GetCol(' ', "single", 0), "single");
    EXPECT_EQ(GetCol(' ', "", 3), "");
}

TEST(TextHelpers, Cleaning) {
    EXPECT_EQ(ElimBlanks(" a b "), "ab");
    EXPECT_EQ(ElimDupBlanks("a   b  c"), "a b c");
    EXPECT_EQ(ElimLeadBlanks("  a b "), "a b ");
    EXPECT_EQ(ElimEndBlanks("   "), "");
    EXPECT_EQ(ElimEndBlanks(" a  "), " a");
    EXPECT_EQ(ElimBlanksInSymOp("x, y, z"), "x,y,z");
    EXPECT_EQ(RepTabs("a\tb"), "a b");
    EXPECT_EQ(ElimQuotes("'x,y,z'"), "x,y,z");
    EXPECT_EQ(ElimQuotes("\xE2\x80\x99x,y,z\xE2\x80\x99"), "x,y,z");
    EXPECT_EQ(ElimPara("(Fe)"), "Fe");
    EXPECT_EQ(ElimFinPoint("90."), "90");
    EXPECT_EQ(ElimFinPoint("5.4."), "5.4.");
    EXPECT_EQ(ElimESD("0.1234(5)"), "0.1234");
    EXPECT_EQ(ElimESD("1.2(3) 4.5(6)"), "1.2 4.5");
    EXPECT_EQ(ElimESD("1.2(3"), "1.2");  // unclosed: cut at the "("
    EXPECT_EQ(Shave("'abc'"), "abc");
    // Shave drops the first and last characters, so a one-character text becomes empty.
    EXPECT_EQ(Shave("a"), "");
    EXPECT_EQ(Star("*O1"), "O1");
    EXPECT_EQ(Star("O1"), "O1");
}

TEST(TextHelpers, Counting) {
    EXPECT_EQ(CountBlanks(""), 0);
    EXPECT_EQ(CountBlanks("a b c"), 2);
    EXPECT_EQ(CountMixedAtoms("Fe1-Mg1-Mn1", '-'), 2);
    EXPECT_TRUE(isNumber("x1"));
    EXPECT_FALSE(isNumber("?"));
}

TEST(TextHelpers, DecimalsAndEqualCoords) {
    // CoordDecimals counts the digits after the point; a text without a point counts as one
    // decimal and an empty one as none.
    EXPECT_EQ(CoordDecimals("0.1234"), 4);
    EXPECT_EQ(CoordDecimals("0"), 1);
    EXPECT_EQ(CoordDecimals(""), 0);
    // The tolerance comes from the first text: 0.00002 for five decimals, so 0.12345 vs 0.12340
    // (0.00005 apart) differ, while the reverse order uses 0.0002 and agrees.
    EXPECT_FALSE(EqualCoords("0.12345", "0.1234"));
    EXPECT_TRUE(EqualCoords("0.1234", "0.12345"));   // tolerance 0.0002
    EXPECT_FALSE(EqualCoords("0.12", "0.14"));
    // 0.33343 is 0.00013 from 0.3333, inside the 0.0002 tolerance of four decimals, while 0.3336
    // is 0.0003 away.
    EXPECT_TRUE(EqualCoords("0.3333", "0.33343"));   // 1/3 written with four decimals
    EXPECT_FALSE(EqualCoords("0.3333", "0.3336"));
    std::string pattern = "0.00";
    DecForm(8, pattern);
    EXPECT_EQ(pattern, "0.00");
    DecForm(3, pattern);
    EXPECT_EQ(pattern, "0.000");
    // Values 0.00008 apart count as equal and values 0.0002 apart do not.
    EXPECT_TRUE(Equal(1.00001, 1.00009));
    EXPECT_FALSE(Equal(1.0, 1.0002));
}

TEST(TextHelpers, DecimalsOverRecords) {
    Model m;
    // With no records counted the result is 0.
    EXPECT_EQ(Decimals(m), 0);
    m.AClength = 1;
    m.AAlength = 1;
    m.AC[1].X = 0.5;
    m.AA[1].Y = 0.30476;
    // Records are indexed from 1; the most decimals over both tables, 0.30476 in AA, give 5.
    EXPECT_EQ(Decimals(m), 5);
}

// Each case gives the text, the sign and charge digits GetCharge must hand back, and its returned
// value as signed three-decimal text.
TEST(TextHelpers, GetChargeExamples) {
    struct Case {
        const char* in;
        const char* sgn;
        const char* charge;
        const char* result;
    } cases[] = {
        {"Fe3+", "", "3", "3.000"}, {"O2-", "-", "2", "-2.000"}, {"F-", "-", "1", "-1.000"},
        {"Na+", "", "1", "1.000"},  {"-2", "-", "2", "-2.000"},  {"2.5", "", "2.5", "2.500"},
        {"Fe", "", "9.999", "9.999"},
    };
    // A symbol without a charge, as Fe, yields 9.999 as both charge and result.
    for (const auto& c : cases) {
        std::string sgn, charge;
        EXPECT_EQ(GetCharge(c.in, sgn, charge), c.result) << c.in;
        EXPECT_EQ(sgn, c.sgn) << c.in;
        EXPECT_EQ(charge, c.charge) << c.in;
    }
    std::string sgn, charge;
    EXPECT_THROW(GetCharge("Fe3,5+", sgn, charge), ConversionError);
}

TEST(TextHelpers, SymbolsAndOrdering) {
    // GetSymbol keeps the element letters and drops charge, sign and label digits.
    EXPECT_EQ(GetSymbol("Fe3+"), "Fe");
    EXPECT_EQ(GetSymbol("O2-"), "O");
    EXPECT_EQ(GetSymbol("Fe1"), "Fe");
    EXPECT_TRUE(ValidSymbol("Og"));
    // ValidSymbol needs the capitalised form and accepts OH as well as element symbols; an unknown
    // pair such as Xx fails.
    EXPECT_TRUE(ValidSymbol("OH"));
    EXPECT_FALSE(ValidSymbol("fe"));
    EXPECT_FALSE(ValidSymbol("Xx"));
    EXPECT_EQ(OrderSymbols("Mg-Fe", '-'), "Fe-Mg");
    EXPECT_EQ(OrderSymbols("Mg-Fe-Mg", '-'), "Fe-Mg");
    EXPECT_EQ(OrderSymbols("Si", '-'), "Si");
}

TEST(TextHelpers, CaseInsensitiveOrder) {
    EXPECT_EQ(AsciiLower("Fe-MG_x\xC3\x89"), "fe-mg_x\xC3\x89");  // UTF-8 bytes untouched
    struct Case {
        const char* a;
        const char* b;
        bool less, equal, totalLess;
    };
    // less and equal ignore case; totalLess breaks case-insensitive ties by the exact bytes, where
    // upper case comes first.
    const Case cases[] = {
        {"fe", "Mg", true, false, true},
        {"Fe", "fe", false, true, true},   // equal ignoring case; exact text breaks the tie
        {"fe", "Fe", false, true, false},
        {"_", "Z", true, false, true},     // compared as lower case: '_' before every letter
        {"10", "2", true, false, true},    // digits as text
        {"ab", "ABC", true, false, true},  // a prefix first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CaseInsensitiveLess(c.a, c.b), c.less);
        EXPECT_EQ(CaseInsensitiveEqual(c.a, c.b), c.equal);
        EXPECT_EQ(CaseInsensitiveThenExactLess(c.a, c.b), c.totalLess);
    }
    std::vector<std::string> list = {"mg", "Fe", "MG", "fe", "Al"};
    // The sort is stable, so equal texts keep their input order; with true, later case-insensitive
    // duplicates are removed.
    SortCaseInsensitive(list, false);
    EXPECT_EQ(list, (std::vector<std::string>{"Al", "Fe", "fe", "mg", "MG"}));  // ties keep their order
    SortCaseInsensitive(list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"Al", "Fe", "mg"}));  // the first of equal texts stays
}

TEST(TextHelpers, ParaSymbolsWrapsLoadedAndGeneratedRecords) {
    Model m;
    m.AClength = 1;
    m.GACLength = 1;
    m.AAlength = 1;
    m.AC[1].AtomSymbol = "Fe-Mg";
    m.AC[2].AtomSymbol = "Fe-Mg";
    m.AA[1].AtomSymbol = "O";
    m.AA[2].AtomSymbol = "O";  // beyond the counts: untouched
    // Generated records follow the loaded ones, so AC is wrapped up to AClength + GACLength, here
    // 2, and AA up to AAlength.
    ParaSymbols(m);
    EXPECT_EQ(m.AC[1].AtomSymbol, "(Fe-Mg)");
    EXPECT_EQ(m.AC[2].AtomSymbol, "(Fe-Mg)");
    EXPECT_EQ(m.AA[1].AtomSymbol, "(O)");
    EXPECT_EQ(m.AA[2].AtomSymbol, "O");
}

}  // namespace
