// Tests of the cell matrices, the symmetry expansion and the multiplicities.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "input/site_table.hpp"
#include "model/text_helpers.hpp"
#include "symmetry/cell.hpp"

namespace quarzel {
namespace {

constexpr double kMatrixTol = 1e-12;  // entries of TM / TMT against hand values

Model CellModel(const char* a, const char* b, const char* c, const char* al, const char* be, const char* ga) {
    Model m;
    m.a = a; m.b = b; m.c = c;
    m.alpha = al; m.beta = be; m.gamma = ga;
    PrepareUnitCell(m);
    return m;
}

TEST(CellMatrices, CubicCellIsScaledIdentity) {
    Model m = CellModel("5", "5", "5", "90", "90", "90");
    RecordingSink sink;
    ASSERT_TRUE(TransformationMatrix(m, sink));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(m.TM[i][j], i == j ? 5.0 : 0.0, kMatrixTol);
            EXPECT_NEAR(m.TMT[i][j], i == j ? 0.2 : 0.0, kMatrixTol);
        }
    EXPECT_TRUE(sink.messages.empty());
}

TEST(CellMatrices, HexagonalCellByHand) {
    // a = 3, c = 5, gamma = 120: a along x, b = (3 cos 120, 3 sin 120, 0) = (-1.5, 2.598..., 0).
    Model m = CellModel("3.0", "3.0", "5.0", "90", "90", "120");
    RecordingSink sink;
    ASSERT_TRUE(TransformationMatrix(m, sink));
    const double s = 1.5 * std::sqrt(3.0);
    const double expected[3][3] = {{3, -1.5, 0}, {0, s, 0}, {0, 0, 5}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m.TM[i][j], expected[i - 1][j - 1], kMatrixTol);
    // Inverse by hand: x = X/3 + Y/(3 sqrt 3), y = Y/s, z = Z/5.
    EXPECT_NEAR(m.TMT[1][1], 1.0 / 3, kMatrixTol);
    EXPECT_NEAR(m.TMT[1][2], 1.0 / (3 * std::sqrt(3.0)), kMatrixTol);
    EXPECT_NEAR(m.TMT[2][2], 1.0 / s, kMatrixTol);
    EXPECT_NEAR(m.TMT[3][3], 0.2, kMatrixTol);
}

TEST(CellMatrices, TriclinicMatricesAreInverseAndReproduceTheCell) {
    Model m = CellModel("5.1", "6.2", "7.3", "80", "95", "105");
    RecordingSink sink;
    ASSERT_TRUE(TransformationMatrix(m, sink));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double p = 0, q = 0;
            for (int k = 1; k <= 3; ++k) {
                p += m.TM[i][k] * m.TMT[k][j];
                q += m.TMT[i][k] * m.TM[k][j];
            }
            EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-12);
            EXPECT_NEAR(q, i == j ? 1.0 : 0.0, 1e-12);
        }
    // The columns of TM are the cell edges: their lengths and mutual angles give the cell back.
    auto col = [&](int j) { return std::array<double, 3>{m.TM[1][j], m.TM[2][j], m.TM[3][j]}; };
    auto dot = [](std::array<double, 3> u, std::array<double, 3> v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const auto A = col(1), B = col(2), C = col(3);
    EXPECT_NEAR(std::sqrt(dot(A, A)), 5.1, 1e-12);
    EXPECT_NEAR(std::sqrt(dot(B, B)), 6.2, 1e-12);
    EXPECT_NEAR(std::sqrt(dot(C, C)), 7.3, 1e-12);
    const double deg = 180 / std::numbers::pi;
    EXPECT_NEAR(std::acos(dot(B, C) / (6.2 * 7.3)) * deg, 80, 1e-9);
    EXPECT_NEAR(std::acos(dot(A, C) / (5.1 * 7.3)) * deg, 95, 1e-9);
    EXPECT_NEAR(std::acos(dot(A, B) / (5.1 * 6.2)) * deg, 105, 1e-9);
    // Round trip of a point.
    const auto cart = FracToCart(m, 0.1, 0.7, 0.35);
    const auto frac = CartToFrac(m, cart[0], cart[1], cart[2]);
    EXPECT_NEAR(frac[0], 0.1, 1e-12);
    EXPECT_NEAR(frac[1], 0.7, 1e-12);
    EXPECT_NEAR(frac[2], 0.35, 1e-12);
}

TEST(CellMatrices, PrepareUnitCellReadsTextsAndRadians) {
    Model m = CellModel("5.4307", "?", "", "90", "120", "60.5");
    EXPECT_DOUBLE_EQ(m.va, 5.4307);
    EXPECT_EQ(m.vb, 0);  // not a number
    EXPECT_EQ(m.vc, 0);
    EXPECT_DOUBLE_EQ(m.vbeta, 120);
    EXPECT_NEAR(m.rbeta, 2.0943951023931953, 1e-15);  // 2 pi / 3
    EXPECT_NEAR(m.rgamma, 60.5 * std::numbers::pi / 180, 1e-15);
}

TEST(CellMatrices, ImpossibleCellsAreRefused) {
    struct Cell { const char* a; const char* al; const char* be; const char* ga; };
    // A zero edge; three angles of 120 (flat: the volume factor is 0); gamma 0; an angle sum > 360.
    const Cell cells[] = {{"0", "90", "90", "90"}, {"4", "120", "120", "120"}, {"4", "90", "90", "0"},
                          {"4", "170", "170", "170"}};
    for (const Cell& c : cells) {
        Model m = CellModel(c.a, "4", "4", c.al, c.be, c.ga);
        m.TM[1][1] = 7;  // must stay as it was
        RecordingSink sink;
        EXPECT_FALSE(TransformationMatrix(m, sink)) << c.a << " " << c.al;
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0], "Invalid unit-cell parameters.");
        EXPECT_EQ(m.TM[1][1], 7);
    }
}

TEST(CellMatrices, OrthoConvertsLigandPositions) {
    Model m = CellModel("3", "3", "5", "90", "90", "120");
    RecordingSink sink;
    ASSERT_TRUE(TransformationMatrix(m, sink));
    m.AClength = 1;
    m.AAlength = 1;
    m.AC[1].Coor = 2;
    m.AC[1].BondCoorX[2] = 1;
    m.AC[1].BondCoorY[2] = 1;
    m.AC[1].BondCoorZ[2] = -0.5;
    m.AA[1].Coor = 1;
    m.AA[1].BondCoorY[1] = 0.5;
    Ortho(m);
    // a + b = (3 - 1.5, 2.598..., 0); -c/2 = (0, 0, -2.5)
    EXPECT_NEAR(m.AC[1].BondCoorCX[2], 1.5, 1e-12);
    EXPECT_NEAR(m.AC[1].BondCoorCY[2], 1.5 * std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(m.AC[1].BondCoorCZ[2], -2.5, 1e-12);
    EXPECT_NEAR(m.AC[1].BondCoorCX[1], 0, 1e-12);
    EXPECT_NEAR(m.AA[1].BondCoorCX[1], -0.75, 1e-12);
    EXPECT_NEAR(m.AA[1].BondCoorCY[1], 0.75 * std::sqrt(3.0), 1e-12);
}

// ----- expansion -----

struct Site {
    std::string label, element, charge, x, y, z;  // charge as the reader writes it: "4.000", "-2.000"
};

// A model with the site table and the asymmetric-unit records filled the way the reader and the
// loader leave them (cations first), and the given operators after the identity.
Model Structure(const std::vector<Site>& sites, const std::vector<std::string>& ops) {
    Model m;
    m.SiteTable.emplace_back();
    std::vector<const Site*> ordered;
    for (const Site& s : sites)
        if (s.charge.find('-') == std::string::npos) ordered.push_back(&s);
    for (const Site& s : sites)
        if (s.charge.find('-') != std::string::npos) ordered.push_back(&s);
    for (const Site* s : ordered) {
        const bool anion = s->charge.find('-') != std::string::npos;
        SiteRow row{};
        row[0] = std::to_string(m.SiteTable.size());
        row[1] = s->label;
        row[2] = "1.000." + s->element;
        row[3] = s->charge;
        row[5] = s->x;
        row[6] = s->y;
        row[7] = s->z;
        row[8] = "1.000";
        row[9] = s->element + " " + s->charge + " 1.000";
        row[11] = s->element;
        m.SiteTable.push_back(row);
        int& n = anion ? m.AAlength : m.AClength;
        ++n;
        TAtoms& t = anion ? m.AA[static_cast<std::size_t>(n)] : m.AC[static_cast<std::size_t>(n)];
        t.Atomlabel = s->label;
        t.symbol = row[2];
        t.AtomSymbol = s->element;
        t.effcharge = xStrToFloat(s->charge);
        t.X = xStrToFloat(s->x);
        t.Y = xStrToFloat(s->y);
        t.Z = xStrToFloat(s->z);
        t.occupancy = 1;
        t.RoString = row[9];
        t.SymOp = "x,y,z";
    }
    m.SymOpArray.push_back("x,y,z");
    for (const std::string& op : ops) m.SymOpArray.push_back(op);
    return m;
}

// Positions of one site (its asymmetric-unit row and generated rows) as "x y z" texts.
std::vector<std::string> PositionsOf(const Model& m, const std::string& label) {
    std::vector<std::string> r;
    for (std::size_t i = 1; i < m.SiteTable.size(); ++i)
        if (Star(m.SiteTable[i][1]) == label)
            r.push_back(m.SiteTable[i][5] + " " + m.SiteTable[i][6] + " " + m.SiteTable[i][7]);
    return r;
}

// Positions of one site as numbers: generated rows hold the exact images.
using Pos = std::array<double, 3>;
std::vector<Pos> ValuesOf(const Model& m, const std::string& label) {
    std::vector<Pos> r;
    for (std::size_t i = 1; i < m.SiteTable.size(); ++i)
        if (Star(m.SiteTable[i][1]) == label)
            r.push_back({xStrToFloat(m.SiteTable[i][5]), xStrToFloat(m.SiteTable[i][6]), xStrToFloat(m.SiteTable[i][7])});
    return r;
}

// Equal to the rounding of one operator application on doubles.
constexpr double kImageTol = 1e-15;

void ExpectPositions(const std::vector<Pos>& actual, const std::vector<Pos>& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(actual[i][c], expected[i][c], kImageTol) << what << " row " << i;
}

std::string MultiplicityOf(const Model& m, const std::string& label) {
    for (std::size_t i = 1; i < m.SiteTable.size(); ++i)
        if (m.SiteTable[i][1] == label) return m.SiteTable[i][4];
    return "?";
}

bool Expand(Model& m, RecordingSink& sink) { return GenerateAtoms(m, sink) && CalcMultiplicities(m, sink); }

// P4_2/mnm (No. 136), International Tables vol. A.
const std::vector<std::string> kP42mnm = {
    "-x,-y,z", "-y+1/2,x+1/2,z+1/2", "y+1/2,-x+1/2,z+1/2", "-x+1/2,y+1/2,-z+1/2",
    "x+1/2,-y+1/2,-z+1/2", "y,x,-z", "-y,-x,-z", "-x,-y,-z", "x,y,-z", "y+1/2,-x+1/2,-z+1/2",
    "-y+1/2,x+1/2,-z+1/2", "x+1/2,-y+1/2,z+1/2", "-x+1/2,y+1/2,z+1/2", "-y,-x,z", "y,x,z"};

TEST(GenerateAtoms, Rutile_SpecialPositionsGiveTwoAndFour) {
    // Ti on 2a (0,0,0), (1/2,1/2,1/2); O on 4f (x,x,0), (-x,-x,0), (-x+1/2,x+1/2,1/2), (x+1/2,-x+1/2,1/2).
    Model m = Structure({{"Ti1", "Ti", "4.000", "0.0000", "0.0000", "0.0000"},
                         {"O1", "O", "-2.000", "0.3048", "0.3048", "0.0000"}},
                        kP42mnm);
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(m.GACLength, 1);
    EXPECT_EQ(m.GAALength, 3);
    EXPECT_EQ(m.SiteTable.size(), 7u);
    EXPECT_EQ(PositionsOf(m, "Ti1")[0], "0.0000 0.0000 0.0000");  // the file's row as read
    ExpectPositions(ValuesOf(m, "Ti1"), {{0, 0, 0}, {0.5, 0.5, 0.5}}, "Ti1");
    ExpectPositions(ValuesOf(m, "O1"),
                    {{0.3048, 0.3048, 0}, {0.6952, 0.6952, 0}, {0.1952, 0.8048, 0.5}, {0.8048, 0.1952, 0.5}},
                    "O1");
    EXPECT_EQ(MultiplicityOf(m, "Ti1"), "2");
    EXPECT_EQ(MultiplicityOf(m, "*Ti1"), "2");
    EXPECT_EQ(MultiplicityOf(m, "O1"), "4");
    for (std::size_t r = 4; r < 7; ++r) EXPECT_EQ(m.SiteTable[r][4], "4");
}

TEST(GenerateAtoms, GeneratedRowCarriesTheSiteData) {
    Model m = Structure({{"Ti1", "Ti", "4.000", "0.0000", "0.0000", "0.0000"},
                         {"O1", "O", "-2.000", "0.3048", "0.3048", "0.0000"}},
                        {"- x + 1/2 , y+1/2, -z+1/2"});
    m.AA[1].Multiplicity = 0;
    RecordingSink sink;
    ASSERT_TRUE(GenerateAtoms(m, sink));
    ASSERT_EQ(m.SiteTable.size(), 5u);
    const SiteRow& row = m.SiteTable[4];  // the O image follows the Ti image
    EXPECT_EQ(row[0], "4");
    EXPECT_EQ(row[1], "*O1");
    EXPECT_EQ(row[2], "1.000.O");
    EXPECT_EQ(row[3], "-2.000");
    EXPECT_EQ(row[4], "0");
    EXPECT_NEAR(xStrToFloat(row[5]), 0.1952, kImageTol);
    EXPECT_NEAR(xStrToFloat(row[6]), 0.8048, kImageTol);
    EXPECT_EQ(row[7], "0.5");
    EXPECT_EQ(row[8], "1.000");
    EXPECT_EQ(row[9], "O -2.000 1.000");
    EXPECT_EQ(row[10], "-x+1/2,y+1/2,-z+1/2");
    EXPECT_EQ(row[11], "O");
    EXPECT_EQ(m.SiteTable[3][1], "*Ti1");
    EXPECT_EQ(m.SiteTable[3][3], "4.000");
}

TEST(GenerateAtoms, ImagesAreWrappedIntoTheCell) {
    struct Case {
        const char* op;
        const char *x, *y, *z;
        Pos expected;  // by hand
    };
    const Case cases[] = {
        {"-x+1/2,-y,z+1/2", "0.1", "0.2", "0.3", {0.4, 0.8, 0.8}},
        {"-x+1/2,-y,z+1/2", "0.25", "0.0", "0.5", {0.25, 0, 0}},  // -0 stays 0, z 1.0 becomes 0
        {"x+1,y-2,-z-1", "0.125", "0.5", "0.75", {0.125, 0.5, 0.25}},  // whole-cell shifts
        {"x+5/2,y-7/2,z", "0.125", "0.5", "0.75", {0.625, 0, 0.75}},  // beyond -3 too
        {"x+0.7499999,y,z", "0.25", "0.1", "0.1", {0.9999999, 0.1, 0.1}},  // kept, not rounded to 1
        {"x+0.75,y,z+0.3-0.1-0.2", "0.25", "0.1", "0", {0, 0.1, 0}},  // rounding just below 0 wraps to 0
        {"X+1/2,-Y,Z", "0.1", "0.2", "0.3", {0.6, 0.8, 0.3}},  // capitals
    };
    for (const Case& c : cases) {
        Model m = Structure({{"Na1", "Na", "1.000", c.x, c.y, c.z}}, {c.op});
        RecordingSink sink;
        ASSERT_TRUE(GenerateAtoms(m, sink)) << c.op;
        ASSERT_EQ(m.GACLength, 1) << c.op;
        ExpectPositions({ValuesOf(m, "Na1")[1]}, {c.expected}, c.op);
    }
}

TEST(GenerateAtoms, SpecialPositionAtOriginUnderInversion) {
    Model m = Structure({{"Ca1", "Ca", "2.000", "0.0", "0.0", "0.0"}, {"F1", "F", "-1.000", "0.25", "0.25", "0.25"}},
                        {"-x,-y,-z"});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    EXPECT_EQ(m.GACLength, 0);
    EXPECT_EQ(m.GAALength, 1);
    EXPECT_EQ(MultiplicityOf(m, "Ca1"), "1");
    EXPECT_EQ(MultiplicityOf(m, "F1"), "2");
    ExpectPositions({ValuesOf(m, "F1")[1]}, {{0.75, 0.75, 0.75}}, "F1");
}

TEST(GenerateAtoms, AnionsOnlyStructureExpands) {
    Model m = Structure({{"O1", "O", "-2.000", "0.1234", "0.5", "0.5"}}, {"-x,y,z"});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    EXPECT_EQ(m.GAALength, 1);
    ExpectPositions({ValuesOf(m, "O1")[1]}, {{0.8766, 0.5, 0.5}}, "O1");
}

TEST(GenerateAtoms, ImagesKeepFullPrecisionAndShowAsBefore) {
    // Calcite's centring written with two-decimal coordinates: the image of Ca at the origin is
    // (2/3, 1/3, 1/3) exactly, not 0.667; the site table still shows it with the file's decimals.
    Model m = Structure({{"Ca1", "Ca", "2.000", "0", "0", "0"}, {"O1", "O", "-2.000", "0.25", "0", "0.25"}},
                        {"x+2/3,y+1/3,z+1/3"});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    const Pos ca = ValuesOf(m, "Ca1")[1];
    EXPECT_EQ(ca[0], 2.0 / 3);
    EXPECT_EQ(ca[1], 1.0 / 3);
    EXPECT_EQ(ca[2], 1.0 / 3);
    const std::vector<ShownSiteRow> shown = ShownSiteTable(m);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2][5] + shown[2][6] + shown[2][7], "     0.67     0.33     0.33");
    EXPECT_EQ(shown[3][5] + shown[3][6] + shown[3][7], "     0.92     0.33     0.58");
}

TEST(GenerateAtoms, SecondRunGivesTheSameTable) {
    Model m = Structure({{"Ti1", "Ti", "4.000", "0.0000", "0.0000", "0.0000"},
                         {"O1", "O", "-2.000", "0.3048", "0.3048", "0.0000"}},
                        kP42mnm);
    RecordingSink sink;
    ASSERT_TRUE(GenerateAtoms(m, sink));
    const auto first = m.SiteTable;
    ASSERT_TRUE(GenerateAtoms(m, sink));
    EXPECT_EQ(m.SiteTable, first);
    EXPECT_EQ(m.GACLength, 1);
    EXPECT_EQ(m.GAALength, 3);
}

TEST(GenerateAtoms, ManyDecimalsKeepPrecision) {
    // 9 decimals in the file: the image keeps all of them.
    Model m = Structure({{"Si1", "Si", "4.000", "0.123456789", "0.25", "0.5"}}, {"-x,y+1/2,z"});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    ASSERT_EQ(m.GACLength, 1);
    ExpectPositions({ValuesOf(m, "Si1")[1]}, {{0.876543211, 0.75, 0.5}}, "Si1");
}

TEST(GenerateAtoms, UnusableOperatorStopsTheExpansion) {
    const char* bad[] = {"x,y,q", "x,y", "x,y,z,x", "x,,z", "x;y;z", "x*-1,y,z", "x/0,y,z"};
    for (const char* op : bad) {
        Model m = Structure({{"Ti1", "Ti", "4.000", "0.0000", "0.0000", "0.0000"},
                             {"O1", "O", "-2.000", "0.3048", "0.3048", "0.0000"}},
                            {"-x,-y,z", op});
        RecordingSink sink;
        EXPECT_FALSE(GenerateAtoms(m, sink)) << op;
        ASSERT_EQ(sink.messages.size(), 1u) << op;
        EXPECT_EQ(sink.messages[0], "Cannot evaluate the symmetry operator '" + ElimBlanks(op) + "'.");
        EXPECT_EQ(m.SiteTable.size(), 3u) << op;  // nothing appended
        EXPECT_EQ(m.GACLength + m.GAALength, 0) << op;
    }
}

TEST(GenerateAtoms, CraftedOperatorIsRefusedWithItsStartNamed) {
    // 30,000 nested parentheses (60 KB) and a sum of 200,000 terms: no stack overflow, one
    // message that shows the first 60 characters of the operator.
    const std::string nested = std::string(30000, '(') + "x" + std::string(30000, ')') + ",y,z";
    std::string sum = "x";
    for (int i = 0; i < 200000; ++i) sum += "+0";
    for (const std::string& op : {nested, "x,y," + sum}) {
        Model m = Structure({{"Ti1", "Ti", "4.000", "0.0000", "0.0000", "0.0000"},
                             {"O1", "O", "-2.000", "0.3048", "0.3048", "0.0000"}},
                            {"-x,-y,z", op});
        RecordingSink sink;
        EXPECT_FALSE(GenerateAtoms(m, sink));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0], "Cannot evaluate the symmetry operator '" + op.substr(0, 60) + "...'.");
    }
}

// Every operator of base followed by the translation t ("2/3,1/3,1/3").
std::vector<std::string> Translated(const std::vector<std::string>& base, const std::string& t) {
    std::vector<std::string> r;
    for (const std::string& op : base) {
        std::string out;
        for (int k = 0; k < 3; ++k)
            out += (k ? "," : "") + GetCol(',', op, k) + "+" + GetCol(',', t, k);
        r.push_back(out);
    }
    return r;
}

// P-3m1 (No. 164) and P6_3/mmc (No. 194), International Tables vol. A, identity left out.
const std::vector<std::string> kP3m1 = {"-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z",
                                        "-x,-y,-z", "y,-x+y,-z", "x-y,x,-z", "-y,-x,z", "-x+y,y,z",
                                        "x,x-y,z"};
const std::vector<std::string> kP63mmc = {
    "-y,x-y,z", "-x+y,-x,z", "-x,-y,z+1/2", "y,-x+y,z+1/2", "x-y,x,z+1/2", "y,x,-z", "x-y,-y,-z",
    "-x,-x+y,-z", "-y,-x,-z+1/2", "-x+y,y,-z+1/2", "x,x-y,-z+1/2", "-x,-y,-z", "y,-x+y,-z",
    "x-y,x,-z", "x,y,-z+1/2", "-y,x-y,-z+1/2", "-x+y,-x,-z+1/2", "-y,-x,z", "-x+y,y,z", "x,x-y,z",
    "y,x,z+1/2", "x-y,-y,z+1/2", "-x,-x+y,z+1/2"};

std::vector<std::string> R3mHexagonal() {
    // R-3m (No. 166), hexagonal axes: the point operations with (0,0,0), (2/3,1/3,1/3), (1/3,2/3,2/3).
    std::vector<std::string> ops = kP3m1;
    for (const char* t : {"2/3,1/3,1/3", "1/3,2/3,2/3"}) {
        auto more = Translated(std::vector<std::string>{"x,y,z"}, t);
        auto rest = Translated(kP3m1, t);
        ops.insert(ops.end(), more.begin(), more.end());
        ops.insert(ops.end(), rest.begin(), rest.end());
    }
    return ops;
}

// Three-fold axes of a hexagonal or trigonal group map 1/3, 2/3 written 0.3333, 0.6667 to
// 0.6666 or 0.3334: one unit of the file's rounding apart, still the same atom. A tolerance taken
// from the generated texts' decimals (0.00002) would triple these multiplicities.
TEST(GenerateAtoms, OneThirdTwoThirdsRoundedInTheFile) {
    struct Case {
        const char* group;
        std::vector<std::string> ops;
        Site site;
        const char* multiplicity;  // Wyckoff multiplicity, International Tables vol. A
    };
    const Case cases[] = {
        {"P-3m1 2d", kP3m1, {"Cd1", "Cd", "2.000", "0.3333", "0.6667", "0.2500"}, "2"},
        {"P-3m1 2d (3 decimals)", kP3m1, {"Cd1", "Cd", "2.000", "0.333", "0.667", "0.250"}, "2"},
        {"P6_3/mmc 2c", kP63mmc, {"As1", "As", "-3.000", "0.3333", "0.6667", "0.2500"}, "2"},
        {"P6_3/mmc 4f", kP63mmc, {"Mo1", "Mo", "4.000", "0.3333", "0.6667", "0.6210"}, "4"},
        {"P6_3/mmc 2a", kP63mmc, {"Ni1", "Ni", "3.000", "0.0000", "0.0000", "0.0000"}, "2"},
        // (1/3, 2/3, z) of R-3m is the 6c orbit of (0, 0, z'): the images land at 0.99997 and
        // 0.00003, across the cell edge from each other.
        {"R-3m 6c", R3mHexagonal(), {"Bi1", "Bi", "3.000", "0.3333", "0.6667", "0.1000"}, "6"},
        {"R-3m 3a", R3mHexagonal(), {"Li1", "Li", "1.000", "0.0000", "0.0000", "0.0000"}, "3"},
    };
    for (const Case& c : cases) {
        Model m = Structure({c.site}, c.ops);
        RecordingSink sink;
        ASSERT_TRUE(Expand(m, sink)) << c.group;
        EXPECT_EQ(MultiplicityOf(m, c.site.label), c.multiplicity) << c.group;
        EXPECT_EQ(PositionsOf(m, c.site.label).size(), std::stoul(c.multiplicity)) << c.group;
    }
}

TEST(GenerateAtoms, DistinctNeighboursAreKept) {
    // Two sites 0.0002 apart with four decimals are two atoms (the tolerance is strictly below).
    Model m = Structure({{"O1", "O", "-2.000", "0.1000", "0.2000", "0.3000"},
                         {"O2", "O", "-2.000", "0.8998", "0.2000", "0.3000"}},
                        {"-x,y,z"});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    EXPECT_EQ(m.GAALength, 2);
    EXPECT_EQ(MultiplicityOf(m, "O1"), "2");
    EXPECT_EQ(MultiplicityOf(m, "O2"), "2");
}

TEST(GenerateAtoms, CationImageIsNotDroppedForAnAnionAtThatPlace) {
    // Images are compared only with rows of their own kind.
    Model m = Structure({{"H1", "H", "1.000", "0.1000", "0.0000", "0.0000"},
                         {"O1", "O", "-2.000", "0.9000", "0.0000", "0.0000"}},
                        {"-x,y,z"});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    EXPECT_EQ(m.GACLength, 1);
    EXPECT_EQ(m.GAALength, 1);
}

// n sites of the given kind on distinct y, each shifted along x by j/100 for j = 1..shifts.
Model ShiftedStructure(int sites, int shifts, bool anions) {
    std::vector<Site> s;
    for (int i = 0; i < sites; ++i)
        s.push_back({"A" + std::to_string(i + 1), anions ? "O" : "Na", anions ? "-2.000" : "1.000", "0.00",
                     FF("0.00", 0.05 * i), "0.50"});
    std::vector<std::string> ops;
    for (int j = 1; j <= shifts; ++j) ops.push_back("x+" + std::to_string(j) + "/100,y,z");
    return Structure(s, ops);
}

TEST(GenerateAtoms, CellsBeyondAThousandPerKindAndTheMemoryBound) {
    for (bool anions : {false, true}) {
        const std::string kind = anions ? "anion" : "cation";
        Model big = ShiftedStructure(11, 99, anions);  // 1100 positions, beyond the former capacity of 1000
        RecordingSink ok;
        EXPECT_TRUE(GenerateAtoms(big, ok)) << kind;
        EXPECT_EQ(anions ? big.GAALength : big.GACLength, 1089) << kind;
        EXPECT_EQ(big.SiteTable.size(), 1101u);
    }
    // An asymmetric unit beyond the memory bound is refused before anything is generated.
    Model over = ShiftedStructure(2, 1, false);
    over.AClength = static_cast<int>(MaxAtomRecords());
    over.AAlength = 1;
    RecordingSink sink;
    EXPECT_FALSE(GenerateAtoms(over, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], MemoryCheck(over.AClength, 1));
    EXPECT_EQ(over.GACLength + over.GAALength, 0);
}

TEST(CalcMultiplicities, MoreThanTwoHundredPositionsAreReported) {
    auto model = [](int shifts) {
        std::vector<std::string> ops;
        for (int j = 1; j <= shifts; ++j) ops.push_back("x+" + std::to_string(j) + "/" + std::to_string(shifts + 1) + ",y,z");
        return Structure({{"Na1", "Na", "1.000", "0.0000", "0.1234", "0.5000"}}, ops);
    };
    Model atLimit = model(199);
    RecordingSink ok;
    ASSERT_TRUE(Expand(atLimit, ok));
    EXPECT_EQ(MultiplicityOf(atLimit, "Na1"), "200");

    Model over = model(200);
    RecordingSink sink;
    ASSERT_TRUE(GenerateAtoms(over, sink));
    EXPECT_FALSE(CalcMultiplicities(over, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "The site Na1 has 201 positions in the unit cell, more than the 200 Quarzel can handle.");
}

TEST(CalcMultiplicities, WithoutOperatorsEverySiteCountsOnce) {
    Model m = Structure({{"Na1", "Na", "1.000", "0.0", "0.0", "0.0"}, {"Cl1", "Cl", "-1.000", "0.5", "0.5", "0.5"}}, {});
    RecordingSink sink;
    ASSERT_TRUE(Expand(m, sink));
    EXPECT_EQ(m.SiteTable.size(), 3u);
    EXPECT_EQ(MultiplicityOf(m, "Na1"), "1");
    EXPECT_EQ(MultiplicityOf(m, "Cl1"), "1");
}

}  // namespace
}  // namespace quarzel
