// Operators from a space-group name: the spellings files use, the three ways of naming a group,
// which name wins, and names that resolve to nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "symmetry/space_group.hpp"

namespace quarzel {
namespace {

struct SymbolCase {
    const char* name;
    SpaceGroupNames names;
    std::string source;   // "" when nothing resolves
    std::size_t count;    // operators, centring included
};

std::vector<SymbolCase> Cases() {
    return {
        {"Blanks", {"P 42/m n m", "", ""}, "space-group symbol P 42/m n m", 16},
        {"NoBlanks", {"P42/mnm", "", ""}, "space-group symbol P 42/m n m", 16},
        {"ScrewUnderscore", {"P4_2/mnm", "", ""}, "space-group symbol P 42/m n m", 16},
        {"MonoclinicShort", {"P 21/c", "", ""}, "space-group symbol P 1 21/c 1", 4},
        {"OriginTwoColon", {"F d -3 m :2", "", ""}, "space-group symbol F d -3 m :2", 192},
        {"OriginTwoZ", {"F d -3 m Z", "", ""}, "space-group symbol F d -3 m :2", 192},
        {"OriginOneS", {"F d -3 m S", "", ""}, "space-group symbol F d -3 m :1", 192},
        {"OriginInParentheses", {"F d -3 m (Z)", "", ""}, "space-group symbol F d -3 m :2", 192},
        {"CubicWithoutBar", {"Fm3m", "", ""}, "space-group symbol F m -3 m", 192},
        {"HexagonalAxesByCell", {"R -3 c", "", "", 90, 120}, "space-group symbol R -3 c :H", 36},
        {"RhombohedralAxesByCell", {"R -3 c", "", "", 55.3, 55.3}, "space-group symbol R -3 c :R", 12},
        {"AxesInBraces", {"R 3 c {rhombohedral axes}", "", ""}, "space-group symbol R 3 c :R", 6},
        {"HexagonalAxesLetter", {"R -3 m H", "", ""}, "space-group symbol R -3 m :H", 36},
        {"Hall", {"", "-P 4n 2n", ""}, "Hall symbol -P 4n 2n", 16},
        {"HallQuoted", {"", "'-F 4vw 2vw 3'", ""}, "Hall symbol -F 4vw 2vw 3", 192},
        // A double prime inside the quotes belongs to the symbol (P -3 m 1, not P -3 1 m).
        {"HallDoublePrime", {"", "'-P 3 2\"'", ""}, "Hall symbol -P 3 2\"", 12},
        {"HallDoublePrimeDoubleQuoted", {"", "\"-R 3 2\"c\"", ""}, "Hall symbol -R 3 2\"c", 36},
        // A setting that contradicts the cell gives way to the cell's axes.
        {"RhombohedralAxesNamedHexagonalCell", {"R 3 c {rhombohedral axes}", "", "", 90, 120}, "space-group symbol R 3 c :H", 18},
        {"HexagonalAxesNamedRhombohedralCell", {"R -3 m :H", "", "", 55.3, 55.3}, "space-group symbol R -3 m :R", 12},
        {"Number", {"", "", "136"}, "space-group number 136 (P 42/m n m)", 16},
        {"NumberStandardOrigin", {"", "", "227"}, "space-group number 227 (F d -3 m :2)", 192},
        {"NumberRhombohedralCell", {"", "", "167", 55.3, 55.3}, "space-group number 167 (R -3 c :R)", 12},
        // The Hall symbol fixes the setting and wins over the others.
        {"HallBeforeSymbol", {"F d -3 m", "-F 4vw 2vw 3", "227"}, "Hall symbol -F 4vw 2vw 3", 192},
        // A name that does not resolve gives way to the next one.
        {"UnknownSymbolThenNumber", {"Q 9 z", "", "62"}, "space-group number 62 (P n m a)", 8},
        {"UnknownValuesSkipped", {"?", ".", "14"}, "space-group number 14 (P 1 21/c 1)", 4},
        {"UnknownSymbol", {"Q 9 z", "", ""}, "", 0},
        {"BadHall", {"", "-Q 9", ""}, "", 0},
        {"NumberOutOfRange", {"", "", "231"}, "", 0},
        {"Nothing", {"", "", ""}, "", 0},
    };
}

class SpaceGroupNaming : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SpaceGroupNaming, GivesTheGroupsOperators) {
    const SymbolCase& c = GetParam();
    const SpaceGroupOperators ops = OperatorsFromSpaceGroup(c.names);
    if (c.source.empty()) {
        EXPECT_FALSE(ops.found);
        EXPECT_TRUE(ops.operators.empty());
        return;
    }
    ASSERT_TRUE(ops.found) << ops.unknown;
    EXPECT_EQ(ops.source, c.source);
    ASSERT_EQ(ops.operators.size(), c.count);
    EXPECT_EQ(ops.operators.front(), "x,y,z");
    std::vector<std::string> sorted = ops.operators;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an operator given twice";
}

INSTANTIATE_TEST_SUITE_P(Names, SpaceGroupNaming, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpaceGroupNaming, NamesWhatItCouldNotResolve) {
    EXPECT_EQ(OperatorsFromSpaceGroup({"Q 9 z", "", ""}).unknown, "space-group symbol Q 9 z");
    EXPECT_EQ(OperatorsFromSpaceGroup({"", "-Q 9", ""}).unknown, "Hall symbol -Q 9");
    EXPECT_EQ(OperatorsFromSpaceGroup({"", "", "0"}).unknown, "space-group number 0");
    // The first name given is the one named.
    EXPECT_EQ(OperatorsFromSpaceGroup({"Q 9 z", "", "999"}).unknown, "space-group symbol Q 9 z");
    EXPECT_EQ(OperatorsFromSpaceGroup({"", "", ""}).unknown, "");
}

TEST(SpaceGroupNaming, HallPrimesChooseTheTwofoldAxes) {
    // -P 3 2" is P -3 m 1 (twofold axes along a+b: y,x,-z); -P 3 2 is P -3 1 m (-y,-x,-z).
    auto has = [](const SpaceGroupOperators& ops, const char* op) {
        return std::find(ops.operators.begin(), ops.operators.end(), op) != ops.operators.end();
    };
    const SpaceGroupOperators primed = OperatorsFromSpaceGroup({"", "'-P 3 2\"'", ""});
    const SpaceGroupOperators plain = OperatorsFromSpaceGroup({"", "-P 3 2", ""});
    EXPECT_TRUE(has(primed, "y,x,-z"));
    EXPECT_FALSE(has(primed, "-y,-x,-z"));
    EXPECT_TRUE(has(plain, "-y,-x,-z"));
}

TEST(SpaceGroupNaming, OperatorsAreReducedTranslations) {
    // Every translation in [0, 1): the centring of F d -3 m :1 written as 1/2 or 3/4, never 5/4.
    const SpaceGroupOperators ops = OperatorsFromSpaceGroup({"F d -3 m :1", "", ""});
    ASSERT_TRUE(ops.found);
    for (const std::string& op : ops.operators) {
        EXPECT_EQ(op.find("5/4"), std::string::npos) << op;
        EXPECT_EQ(op.find("+1,"), std::string::npos) << op;
    }
    EXPECT_NE(std::find(ops.operators.begin(), ops.operators.end(), "x,y+1/2,z+1/2"), ops.operators.end());
}

}  // namespace
}  // namespace quarzel
