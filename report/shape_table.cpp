// Shape and distortion of every polyhedron of a structure, and the table of them (--shapes).
#include "report/shape_table.hpp"

#include <cmath>

#include "report/results.hpp"

namespace quarzel {

namespace {

// Bonds of weight above this count as bonds (as in the centre's ECoor).
constexpr double kBondedWeight = 0.001;

// Each Cartesian component i - 1 is row i of the 1-based matrix TM applied to (x, y, z). The
// centre and its ligands go through the same transform.
ShapePoint Cartesian(const Model& m, double x, double y, double z) {
    ShapePoint c{};
    for (int i = 1; i <= 3; ++i)
        c[static_cast<std::size_t>(i - 1)] = m.TM[i][1] * x + m.TM[i][2] * y + m.TM[i][3] * z;
    return c;
}

// Kept as it is unless it holds the separator, a quote, LF or CR. Otherwise it is wrapped in
// quotes with each inner quote doubled, so a"b becomes "a""b".
std::string Field(const std::string& s, const std::string& sep) {
    if (s.find(sep) == std::string::npos && s.find('"') == std::string::npos && s.find('\n') == std::string::npos &&
        s.find('\r') == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// Fixed decimals, empty when the value does not apply.
std::string Fixed(double v, int decimals) {
    // Non-finite values become empty fields, so the "n/a" of F3 and F4 never reaches the CSV. Any
    // decimals value other than 2 or 3 uses four.
    if (!std::isfinite(v)) return "";
    switch (decimals) {
        case 2: return F2(v);
        case 3: return F3(v);
        default: return F4(v);
    }
}

// A single header line whose fifteen column names must stay in the order ShapeCsvLines writes its
// values.
std::vector<std::string> ShapeCsvHeader(const std::string& s) {
    return {"Structure" + s + "Kind" + s + "Centre" + s + "CN" + s + "Best shape" + s + "S(best)" + s +
            "Next shape" + s + "S(next)" + s + "<lambda>" + s + "sigma^2 (deg^2)" + s + "Index shape" + s +
            "Delta (Baur)" + s + "Delta (Baur) of all ligands" + s + "ECoN" + s + "Off-centring (A)"};
}

}  // namespace

std::vector<int> PolyhedronLigands(const TAtoms& a) {
    std::vector<int> k;
    for (int i = 1; i <= a.Coor; ++i)
        if (a.BW[i] > kBondedWeight) k.push_back(i);
    return k;
}

PolyhedronShape CentreShape(const Model& m, const TAtoms& a) {
    std::vector<ShapePoint> ligands;
    for (int k : PolyhedronLigands(a))
        ligands.push_back(Cartesian(m, a.BondCoorX[k], a.BondCoorY[k], a.BondCoorZ[k]));
    return AnalyseShape(Cartesian(m, a.X, a.Y, a.Z), ligands);
}

std::vector<ShapeRow> ShapeRows(const Model& m) {
    std::vector<ShapeRow> rows;
    // Side 1 (cations) is walked before side 2 (anions), records 1..Length(side). Records with no
    // ligand are left out, so index keeps the record number, not the row position.
    for (int side = 1; side <= 2; ++side)
        for (int i = 1; i <= m.Length(side); ++i) {
            const TAtoms& a = m.Side(side)[static_cast<std::size_t>(i)];
            if (a.Coor < 1) continue;
            ShapeRow r;
            r.structure = m.Title;
            r.cation = side == 1;
            r.index = i;
            r.centre = a.Atomlabel;
            r.shape = CentreShape(m, a);
            // Taken from the analysed shape rather than Coor, so it counts only the ligands
            // PolyhedronLigands kept.
            r.coordination = r.shape.coordination;
            r.baur = a.PolDistortion;
            r.econ = a.ECoN;
            rows.push_back(std::move(r));
        }
    return rows;
}

std::vector<std::string> ShapeCsvLines(const std::vector<ShapeRow>& rows, const std::string& s) {
    std::vector<std::string> t = ShapeCsvHeader(s);
    for (const ShapeRow& r : rows) {
        const PolyhedronShape& p = r.shape;
        // Columns follow ShapeCsvHeader. Structure and centre pass through Field, and measures
        // that do not apply come out empty through Fixed.
        t.push_back(Field(r.structure, s) + s + (r.cation ? "cation" : "anion") + s + Field(r.centre, s) + s +
                    std::to_string(r.coordination) + s + p.best + s + Fixed(p.bestMeasure, 3) + s + p.next + s +
                    Fixed(p.nextMeasure, 3) + s + Fixed(p.quadraticElongation, 4) + s + Fixed(p.angleVariance, 2) +
                    s + p.distortionReference + s + Fixed(p.bondLengthDistortion, 4) + s + Fixed(r.baur, 4) + s + Fixed(r.econ, 3) + s +
                    Fixed(p.offCentring, 4));
    }
    return t;
}

}  // namespace quarzel
