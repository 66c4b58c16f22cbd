// The polyhedron view's scene: atoms and faces of one coordination polyhedron, read from the model.
#include "ui/polyhedron_scene.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <QStringList>

#include "geometry/primitives.hpp"
#include "ui/core_bridge.hpp"

namespace quarzel::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Maps the record's coordinates through ToCartesian with the model's TM and narrows each component
// to float, the precision QVector3D stores.
QVector3D Cartesian(const Model& m, double x, double y, double z) {
    const TMPoint p = ToCartesian(m.TM, x, y, z);
    return QVector3D(static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z));
}

QString F4(double v) { return Q(FormatNumber("0.0000", v)); }

}  // namespace

// Leading asterisks are stripped first. An empty rest, or one starting with a non-letter, gives an
// empty symbol. The first letter is upper-cased and a second one is kept only if it is lower case,
// so "o1" gives "O" and "OH1" gives "O".
QString ElementOfLabel(const QString& label) {
    QString s = label;
    while (s.startsWith('*')) s.remove(0, 1);
    if (s.isEmpty() || !s.at(0).isLetter()) return {};
    QString e(s.at(0).toUpper());
    if (s.size() > 1 && s.at(1).isLower()) e += s.at(1);
    return e;
}

QColor ElementColour(const QString& element) {
    // Colours as crystal-structure drawings commonly use them.
    static const std::map<QString, QColor> colours = {
        {"H", QColor(255, 204, 204)}, {"Li", QColor(134, 224, 116)}, {"Be", QColor(94, 215, 123)},
        {"B", QColor(31, 162, 15)},   {"C", QColor(76, 76, 76)},     {"N", QColor(48, 80, 248)},
        {"O", QColor(254, 3, 0)},     {"F", QColor(176, 185, 230)},  {"Na", QColor(249, 220, 60)},
        {"Mg", QColor(251, 123, 21)}, {"Al", QColor(129, 178, 214)}, {"Si", QColor(27, 59, 250)},
        {"P", QColor(192, 156, 194)}, {"S", QColor(255, 250, 0)},    {"Cl", QColor(49, 252, 2)},
        {"K", QColor(161, 33, 246)},  {"Ca", QColor(90, 150, 189)},  {"Ti", QColor(120, 202, 255)},
        {"V", QColor(229, 25, 0)},    {"Cr", QColor(0, 0, 158)},     {"Mn", QColor(168, 8, 158)},
        {"Fe", QColor(181, 113, 0)},  {"Co", QColor(0, 0, 175)},     {"Ni", QColor(183, 187, 189)},
        {"Cu", QColor(34, 71, 220)},  {"Zn", QColor(143, 143, 129)}, {"Sr", QColor(0, 255, 38)},
        {"Zr", QColor(0, 255, 0)},    {"Ba", QColor(0, 201, 0)},     {"Pb", QColor(82, 83, 91)},
        {"Br", QColor(126, 49, 2)},   {"I", QColor(142, 31, 138)},   {"Se", QColor(154, 239, 15)},
        {"Cs", QColor(14, 254, 185)}, {"Rb", QColor(255, 0, 153)},   {"La", QColor(90, 196, 73)},
    };
    // The lookup is exact and case-sensitive, so "mg" misses the table and falls through to the
    // hashed hue.
    const auto it = colours.find(element);
    if (it != colours.end()) return it->second;
    // Any other element: a hue that stays the same from run to run.
    uint h = 0;
    // Unsigned arithmetic wraps on overflow, so long symbols still hash to a defined value.
    // Saturation and value are fixed, so such elements differ only in hue, the hash modulo 360.
    for (QChar c : element) h = h * 31 + c.unicode();
    return QColor::fromHsv(static_cast<int>(h % 360), 140, 210);
}

// Faces of three or fewer vertices come back unchanged, since three points are in cyclic order in
// any order. Every index in face must be a valid position in ligands.
std::vector<int> CyclicOrder(const std::vector<int>& face, const std::vector<SceneAtom>& ligands) {
    if (face.size() < 4) return face;
    QVector3D c;
    for (int v : face) c += ligands[static_cast<std::size_t>(v)].pos;
    c /= static_cast<float>(face.size());
    // The face's normal from the first vertex and the one making the largest cross product.
    const QVector3D a = ligands[static_cast<std::size_t>(face[0])].pos - c;
    QVector3D n;
    // Taking the largest product rather than the first keeps the normal usable when some vertex
    // lies almost on the line through the centroid and the first vertex.
    for (std::size_t i = 1; i < face.size(); ++i) {
        const QVector3D x = QVector3D::crossProduct(a, ligands[static_cast<std::size_t>(face[i])].pos - c);
        if (x.lengthSquared() > n.lengthSquared()) n = x;
    }
    // All products zero means every vertex is collinear with the first about the centroid, so the
    // face keeps its given order.
    if (n.isNull()) return face;
    // u and w span the face's plane at right angles, with w a quarter turn from u about the
    // normal. atan2 then gives each vertex its angle in that plane, from -pi to pi, with the first
    // vertex at 0.
    const QVector3D u = a.normalized();
    const QVector3D w = QVector3D::crossProduct(n.normalized(), u);
    std::vector<std::pair<double, int>> byAngle;
    for (int v : face) {
        const QVector3D d = ligands[static_cast<std::size_t>(v)].pos - c;
        byAngle.push_back({std::atan2(QVector3D::dotProduct(d, w), QVector3D::dotProduct(d, u)), v});
    }
    // Ascending angles run counterclockwise seen from the tip of n. The first vertex need not come
    // out first, but neighbours in the output are neighbours on the outline, so the view can draw
    // the face as a simple polygon.
    std::sort(byAngle.begin(), byAngle.end());
    std::vector<int> out;
    for (const auto& p : byAngle) out.push_back(p.second);
    return out;
}

// An index outside 1..Length(ca) returns a scene with valid false. The record's arrays are read
// from position 1, so ligand j of the record becomes entry j-1 of ligands, the index that faces
// use.
PolyhedronScene SceneFromModel(const Model& m, int ca, int index, bool withGeometry) {
    PolyhedronScene s;
    if (index < 1 || index > m.Length(ca)) return s;
    const TAtoms& r = m.Side(ca)[index];
    s.valid = true;
    s.centre.label = Q(r.Atomlabel);
    s.centre.element = ElementOfLabel(s.centre.label);
    s.centre.pos = Cartesian(m, r.X, r.Y, r.Z);
    for (int j = 1; j <= r.Coor; ++j) {
        SceneAtom a;
        a.label = Q(r.BondingAtoms[j]);
        a.element = ElementOfLabel(a.label);
        a.pos = Cartesian(m, r.BondCoorX[j], r.BondCoorY[j], r.BondCoorZ[j]);
        a.distance = r.Dist[j];
        s.ligands.push_back(a);
    }

    s.measures.push_back({"CN", QString::number(r.Coor)});
    if (r.Coor > 0) {
        s.measures.push_back({"ECoN", Q(FormatNumber("0.000", r.ECoN))});
        s.measures.push_back({"Average distance", F4(r.AvDist) + " Å"});
    }
    if (!withGeometry) {
        s.note = QStringLiteral("Faces and geometry: not computed for this calculation.");
        return s;
    }
    // Faces as the geometry stage lists them: ligand numbers, one face a line, blank lines
    // standing beside the extra triangles of larger faces.
    for (int k = 1; k <= r.DispFacesNo && k <= kMaxLigands; ++k) {
        // Blank or short lines give fewer than three numbers and are skipped, so positions in
        // r.Faces do not line up with entries of s.faces.
        const QStringList numbers = Q(r.Faces[k]).split(' ', Qt::SkipEmptyParts);
        if (numbers.size() < 3) continue;
        std::vector<int> face;
        bool ok = true;
        for (const QString& n : numbers) {
            const int v = n.toInt(&ok);
            if (!ok || v < 1 || v > r.Coor) break;
            // Ligand numbers in the record are 1-based; the scene keeps 0-based indices into
            // ligands.
            face.push_back(v - 1);
        }
        if (ok) s.faces.push_back(CyclicOrder(face, s.ligands));
    }
    // Set after the face loop; the withGeometry branch has already returned, so this note replaces
    // no other.
    if (r.Coor < 3) s.note = QStringLiteral("Fewer than three ligands: no faces.");

    // This count comes from the record, not from s.faces.size().
    s.measures.push_back({"Faces", QString::number(r.FacesNo)});
    s.measures.push_back({"Polyhedron volume", F4(r.PolVolume) + " Å³"});
    // Ideal polyhedron, centroid, sphericity and eccentricity rows appear only for three or more
    // ligands, the same bound as the note above.
    if (r.Coor >= 3) {
        s.measures.push_back({"Ideal polyhedron", Q(r.IdealPolyhedron).trimmed()});
        s.measures.push_back({"Ideal polyhedron volume", F4(r.IdealPolVolume) + " Å³"});
        s.measures.push_back({"Volume distortion", F4(r.IdealPolDistortion)});
        s.measures.push_back({"Centre - centroid distance", F4(r.CentroidCA) + " Å"});
        s.measures.push_back({"Sphericity (linear, volume)", F4(r.SPHL) + ", " + F4(r.SPHV)});
        s.measures.push_back({"Eccentricity (linear, volume)", F4(r.LECC) + ", " + F4(r.SECC)});
    }
    s.measures.push_back({"Baur distortion index", F4(r.PolDistortion)});
    s.measures.push_back({"Brown distortion index", F4(r.deltaR)});
    s.measures.push_back({"Deviation of ECoN from CNR", F4(r.EDEV)});
    // Called last, so any shape measures follow the fixed rows.
    AppendShapeMeasures(m, ca, index, s);
    return s;
}

void AppendShapeMeasures(const Model&, int, int, PolyhedronScene&) {
    // The shape measures are not part of the geometry library yet.
}

}  // namespace quarzel::ui
