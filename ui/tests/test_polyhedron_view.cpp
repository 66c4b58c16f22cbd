// The polyhedron view: scenes from the geometry's faces, drawing, hover texts, view controls, export.
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtTest>

#include "ui/core_bridge.hpp"
#include "ui/polyhedron_scene.hpp"
#include "ui/polyhedron_view.hpp"

using namespace quarzel;
using namespace quarzel::ui;

namespace {

// Example files are read from the source tree: the path is fixed at compile time by joining
// QUARZEL_SOURCE_DIR with the literal.
const QString kExamples = QStringLiteral(QUARZEL_SOURCE_DIR "/examples");

// Cubic SrTiO3: Ti is octahedral (6 O), Sr cuboctahedral (12 O), both perfectly regular.
struct Perovskite {
    Model m;
    // Stays false unless all three steps succeed; the && chain skips the later steps after the
    // first failure.
    bool ok = false;
    Perovskite() {
        SetDefaultSettings(m);
        NullSink quiet;
        ok = OpenStructure(m, (kExamples + "/perovskite_srtio3.cif").toStdString(), quiet) &&
             RunCalculation(m, quiet) && RunGeometry(m, quiet);
    }
    // Atoms are indexed from 1 to AClength inclusive. Returns the first atom whose label matches,
    // or 0 when none does, so callers test for a result above zero.
    int Centre(const std::string& label) const {
        for (int i = 1; i <= m.AClength; ++i)
            if (m.AC[i].Atomlabel == label) return i;
        return 0;
    }
};

// Pixels that are not the white background.
int Painted(const QImage& image) {
    // Only exact white counts as background, so anti-aliased edges and shaded faces all count as
    // painted.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

// The image is filled white before Render so that Painted counts only what the canvas drew. faces
// receives Render's return value, the number of faces drawn.
QImage Picture(const PolyhedronCanvas& canvas, int& faces, QSize size = QSize(400, 400)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    faces = canvas.Render(painter, size);
    return image;
}

}  // namespace

class PolyhedronViewTests : public QObject {
    Q_OBJECT
private slots:
    // Stops the run early if the example failed to load, since every test that reads perovskite_
    // depends on it.
    void initTestCase() { QVERIFY(perovskite_.ok); }

    void KnownPolyhedra_DrawEveryFace_data();
    void KnownPolyhedra_DrawEveryFace();
    void FaceVertices_InCyclicOrder();
    void FewerThanThreeLigands_NoFacesButAtoms();
    void WithoutGeometry_AtomsOnlyAndSaysSo();
    void Hover_NamesBondAndLength();
    void MouseRotatesWheelZoomsResetRestores();
    void Export_PngAndSvg();
    void ElementOfLabel_Cases();

private:
    // Built once with the test object and shared by all tests, which only read it.
    Perovskite perovskite_;
};

// Octahedron: 6 vertices and 8 triangles. Cuboctahedron: 12 vertices, 8 triangles and 6 squares,
// 14 faces in all.
void PolyhedronViewTests::KnownPolyhedra_DrawEveryFace_data() {
    QTest::addColumn<QString>("centre");
    QTest::addColumn<int>("ligands");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<int>("squares");
    QTest::newRow("octahedron TiO6") << "Ti1" << 6 << 8 << 0;
    QTest::newRow("cuboctahedron SrO12") << "Sr1" << 12 << 8 << 6;
}

void PolyhedronViewTests::KnownPolyhedra_DrawEveryFace() {
    QFETCH(QString, centre);
    QFETCH(int, ligands);
    QFETCH(int, triangles);
    QFETCH(int, squares);
    const int index = perovskite_.Centre(centre.toStdString());
    QVERIFY(index > 0);
    const PolyhedronScene scene = SceneFromModel(perovskite_.m, 1, index, true);
    QVERIFY(scene.valid);
    QCOMPARE(static_cast<int>(scene.ligands.size()), ligands);
    // The faces are the geometry's: as many as its face count, triangles and squares.
    QCOMPARE(static_cast<int>(scene.faces.size()), perovskite_.m.AC[index].FacesNo);
    int tri = 0, quad = 0;
    for (const auto& f : scene.faces) {
        if (f.size() == 3) ++tri;
        if (f.size() == 4) ++quad;
    }
    QCOMPARE(tri, triangles);
    QCOMPARE(quad, squares);

    PolyhedronCanvas canvas;
    canvas.resize(400, 400);
    canvas.SetScene(scene);
    int faces = 0;
    const QImage image = Picture(canvas, faces);
    // The count returned by Render must agree with FacesDrawn and with the shape's face total,
    // e.g. 8 for TiO6 and 14 for SrO12.
    QCOMPARE(faces, triangles + squares);
    QCOMPARE(canvas.FacesDrawn(), triangles + squares);
    // Not empty: the polyhedron covers a good part of the picture, in its faces' colour.
    QVERIFY2(Painted(image) > 400 * 400 / 10, qPrintable(QString::number(Painted(image))));
    // Every label is drawn once.
    const auto prims = canvas.Layout(QSizeF(400, 400));
    int labels = 0, spheres = 0, bonds = 0;
    for (const auto& p : prims) {
        labels += p.kind == ScenePrimitive::Label;
        spheres += p.kind == ScenePrimitive::Sphere;
        bonds += p.kind == ScenePrimitive::Bond;
    }
    // One label and one sphere per ligand plus the centre, and one bond per ligand: for TiO6 that
    // is 7, 7 and 6.
    QCOMPARE(labels, ligands + 1);
    QCOMPARE(spheres, ligands + 1);
    QCOMPARE(bonds, ligands);
}

void PolyhedronViewTests::FaceVertices_InCyclicOrder() {
    // A square given in text order 1 2 3 4 with 1 and 2 on a diagonal: reordered around its centre.
    std::vector<SceneAtom> atoms(4);
    atoms[0].pos = QVector3D(1, 0, 0);
    atoms[1].pos = QVector3D(-1, 0, 0);
    atoms[2].pos = QVector3D(0, 1, 0);
    atoms[3].pos = QVector3D(0, -1, 0);
    // Atoms 0 and 1 are 2 apart, on a diagonal. A correct cycle must therefore separate them,
    // giving an order such as 0 2 1 3.
    const std::vector<int> ordered = CyclicOrder({0, 1, 2, 3}, atoms);
    QCOMPARE(ordered.size(), std::size_t(4));
    // Neighbours in the cycle are never opposite corners.
    for (std::size_t i = 0; i < 4; ++i) {
        const QVector3D a = atoms[static_cast<std::size_t>(ordered[i])].pos;
        const QVector3D b = atoms[static_cast<std::size_t>(ordered[(i + 1) % 4])].pos;
        // Adjacent corners of this square are √2 apart; any neighbouring pair on a diagonal would
        // be 2 apart and fail.
        QVERIFY(qAbs((a - b).length() - std::sqrt(2.0f)) < 1e-5f);
    }
}

void PolyhedronViewTests::FewerThanThreeLigands_NoFacesButAtoms() {
    PolyhedronScene scene;
    scene.valid = true;
    scene.centre = {"C1", "C", QVector3D(0, 0, 0), 0};
    // Two collinear ligands on opposite sides cannot bound a face. The star-prefixed label is a
    // second O1 site.
    scene.ligands = {{"O1", "O", QVector3D(1.2f, 0, 0), 1.2}, {"*O1", "O", QVector3D(-1.2f, 0, 0), 1.2}};
    PolyhedronCanvas canvas;
    canvas.SetScene(scene);
    int faces = -1;
    const QImage image = Picture(canvas, faces);
    QCOMPARE(faces, 0);
    // No faces, but the centre, ligands and bonds still put over 1000 pixels on the image.
    QVERIFY(Painted(image) > 1000);
}

void PolyhedronViewTests::WithoutGeometry_AtomsOnlyAndSaysSo() {
    Model m;
    SetDefaultSettings(m);
    NullSink quiet;
    QVERIFY(OpenStructure(m, (kExamples + "/perovskite_srtio3.cif").toStdString(), quiet));
    QVERIFY(RunCalculation(m, quiet));
    // RunGeometry was not called here and the flag is false. The scene still holds atoms, but it
    // has no faces and carries a note.
    const PolyhedronScene scene = SceneFromModel(m, 1, 1, false);
    QVERIFY(scene.valid);
    QVERIFY(scene.faces.empty());
    QVERIFY(!scene.ligands.empty());
    QVERIFY(!scene.note.isEmpty());
    // Out of range: nothing to draw.
    QVERIFY(!SceneFromModel(m, 1, m.AClength + 1, false).valid);
    QVERIFY(!SceneFromModel(m, 1, 0, false).valid);
}

void PolyhedronViewTests::Hover_NamesBondAndLength() {
    const int ti = perovskite_.Centre("Ti1");
    PolyhedronCanvas canvas;
    canvas.resize(400, 400);
    canvas.SetScene(SceneFromModel(perovskite_.m, 1, ti, true));
    const QString length = QString::fromStdString(FormatNumber("0.0000", perovskite_.m.AC[ti].Dist[1])) + " Å";
    // 1.9525 Å is half of a 3.905 Å cubic cell edge.
    QCOMPARE(length, QString("1.9525 Å"));  // a / 2
    int named = 0;
    for (const auto& p : canvas.Layout(QSizeF(400, 400))) {
        if (p.kind != ScenePrimitive::Bond) continue;
        // A point on the bond, outside both spheres.
        const QPointF at = p.points[0] + 0.55 * (p.points[1] - p.points[0]);
        const QString text = canvas.HoverText(at);
        if (text.isEmpty()) continue;
        // Centre label, " - ", an optional star, O1, two spaces, then the length to four decimals
        // and Å.
        QVERIFY2(QRegularExpression("^Ti1 - \\*?O1  1\\.9525 Å$").match(text).hasMatch(), qPrintable(text));
        ++named;
    }
    QVERIFY(named >= 4);
    // Far from every atom and bond: nothing.
    QCOMPARE(canvas.HoverText(QPointF(2, 2)), QString());
}

void PolyhedronViewTests::MouseRotatesWheelZoomsResetRestores() {
    PolyhedronCanvas canvas;
    canvas.resize(300, 300);
    canvas.SetScene(SceneFromModel(perovskite_.m, 1, perovskite_.Centre("Ti1"), true));
    canvas.show();
    const QMatrix4x4 start = canvas.Rotation();
    const QPointF from(100, 100), to(160, 130);
    // Pressing at (100,100) and moving to (160,130) with the left button held drags by (60,30),
    // which must change the rotation.
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&canvas, &press);
    QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    QVERIFY(!qFuzzyCompare(canvas.Rotation(), start));
    // An angle delta of 240 is two standard wheel notches of 120 each; together they must zoom
    // past 1.2.
    QWheelEvent wheel(QPointF(150, 150), canvas.mapToGlobal(QPointF(150, 150)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    QVERIFY(canvas.ZoomFactor() > 1.2);
    // Zoom is bounded.
    for (int i = 0; i < 50; ++i) canvas.Zoom(2);
    QCOMPARE(canvas.ZoomFactor(), 8.0);
    // ResetView restores both the starting rotation and a zoom of 1.
    canvas.ResetView();
    QVERIFY(qFuzzyCompare(canvas.Rotation(), start));
    QCOMPARE(canvas.ZoomFactor(), 1.0);
}

void PolyhedronViewTests::Export_PngAndSvg() {
    QTemporaryDir dir;
    PolyhedronCanvas canvas;
    canvas.SetScene(SceneFromModel(perovskite_.m, 1, perovskite_.Centre("Sr1"), true));
    const QString png = dir.filePath("sr.png");
    // The size given to SavePng, 320 × 300, decides the picture size; this canvas is never
    // resized.
    QVERIFY(canvas.SavePng(png, QSize(320, 300)));
    const QImage image(png);
    QCOMPARE(image.size(), QSize(320, 300));
    QVERIFY(Painted(image) > 320 * 300 / 10);

    const QString svg = dir.filePath("sr.svg");
    QVERIFY(canvas.SaveSvg(svg));
    QFile f(svg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    QXmlStreamReader xml(data);
    int faces = 0, atoms = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            faces += xml.name() == QLatin1String("polygon");
            atoms += xml.name() == QLatin1String("circle");
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // For SrO12, 14 polygons (8 triangles and 6 squares) and 13 circles (12 oxygens plus Sr).
    QCOMPARE(faces, 14);
    QCOMPARE(atoms, 13);
    // A folder that does not exist: refused.
    QVERIFY(!canvas.SaveSvg(dir.filePath("missing/x.svg")));
    QVERIFY(!canvas.SavePng(dir.filePath("missing/x.png")));
}

void PolyhedronViewTests::ElementOfLabel_Cases() {
    const struct {
        const char* label;
        const char* element;
    } cases[] = {{"Mg1", "Mg"}, {"*O2", "O"}, {"Fe1-Mg1", "Fe"}, {"O1a", "O"}, {"OW1", "O"}, {"1X", ""}, {"", ""}};
    for (const auto& c : cases) QCOMPARE(ElementOfLabel(c.label), QString(c.element));
    QVERIFY(ElementColour("O") != ElementColour("Mg"));
    // An unknown symbol still gets a colour, and the same one on every call.
    QCOMPARE(ElementColour("Xx"), ElementColour("Xx"));
}

QTEST_MAIN(PolyhedronViewTests)
#include "test_polyhedron_view.moc"
