// Polyhedron view: orthographic projection, painter's order (back faces, back ligands, bonds,
// centre, front faces, front ligands, labels), hover texts and PNG/SVG export.
#include "ui/polyhedron_view.hpp"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/core_bridge.hpp"

namespace quarzel::ui {

namespace {

// Radii are in Å and become pixels through Layout's scale, so spheres grow and shrink with zoom
// and picture size.
constexpr double kLigandRadius = 0.34;  // Å, drawn radius of a ligand sphere
constexpr double kCentreRadius = 0.28;  // Å, of the central atom
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 8.0;
// In screen pixels, not scaled with zoom, so bonds are equally easy to point at at every zoom.
constexpr double kHoverTolerance = 4.0;  // px from a bond

QString Length(double d) { return QString::fromStdString(FormatNumber("0.0000", d)) + " Å"; }

// Measures to the segment, not the infinite line, because t is clamped to 0..1. With a=(0,0) and
// b=(10,0), p=(5,5) gives t=0.5 and distance 5, and p=(15,0) gives t=1.5, clamped to 1, and
// distance 5. A zero-length segment measures from a.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Escapes &, <, > and double quotes, so a label holding such characters stays text inside the SVG.
QString Xml(const QString& s) { return s.toHtmlEscaped(); }

QString SvgColour(const QColor& c) { return c.name(QColor::HexRgb); }

QString Num(double v) { return QString::number(v, 'f', 2); }

}  // namespace

PolyhedronCanvas::PolyhedronCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("PolyhedronCanvas");
    // With tracking on, moves arrive without a pressed button as well; mouseMoveEvent rotates only
    // while the left button is down.
    setMouseTracking(true);
    setMinimumSize(240, 240);
    // White, to match the white background of the PNG and SVG exports.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    ResetView();
}

void PolyhedronCanvas::SetScene(const PolyhedronScene& scene) {
    // Rotation and zoom are kept, so another centre is shown from the same angle.
    scene_ = scene;
    update();
}

void PolyhedronCanvas::ResetView() {
    // A slight tilt from the crystal's Cartesian axes, so that depth shows from the start.
    rotation_.setToIdentity();
    rotation_.rotate(-20, 1, 0, 0);
    rotation_.rotate(-30, 0, 1, 0);
    zoom_ = 1.0;
    update();
}

void PolyhedronCanvas::Rotate(double aboutVertical, double aboutHorizontal) {
    QMatrix4x4 turn;
    turn.rotate(static_cast<float>(aboutHorizontal), 1, 0, 0);
    turn.rotate(static_cast<float>(aboutVertical), 0, 1, 0);
    // Multiplying on the left applies the turn after the current rotation, in view space, so a
    // horizontal drag always spins about the screen's vertical axis whatever the crystal's
    // orientation.
    rotation_ = turn * rotation_;
    update();
}

void PolyhedronCanvas::Zoom(double factor) {
    // Applied as a factor, then clamped: from 7.0, a factor of 1.2 would give 8.4 and stops at 8.
    zoom_ = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
    update();
}

std::vector<ScenePrimitive> PolyhedronCanvas::Layout(const QSizeF& size) const {
    std::vector<ScenePrimitive> out;
    // An invalid scene lays out nothing, so Render, HoverText and the exports then draw or find
    // nothing.
    if (!scene_.valid) return out;
    const QVector3D c = scene_.centre.pos;
    // reach is the farthest ligand surface from the centre. It is at least one ligand radius, so
    // scale stays finite when there are no ligands.
    double reach = kLigandRadius;
    for (const SceneAtom& a : scene_.ligands) reach = std::max(reach, double((a.pos - c).length()) + kLigandRadius);
    // At zoom 1, reach spans 45% of the shorter side from the middle. For a 900 px square and the
    // farthest ligand 2.0 Å away, reach is 2.34 and scale is 0.45 × 900 / 2.34 ≈ 173 px per Å.
    const double scale = zoom_ * 0.45 * std::min(size.width(), size.height()) / reach;
    const QPointF mid(size.width() / 2, size.height() / 2);
    // View coordinates: x right, y up, z towards the viewer.
    auto view = [&](const QVector3D& p) { return rotation_.map(p - c); };
    // Screen y grows downward, so view y is negated.
    auto screen = [&](const QVector3D& v) { return QPointF(mid.x() + v.x() * scale, mid.y() - v.y() * scale); };

    std::vector<QVector3D> lig;
    for (const SceneAtom& a : scene_.ligands) lig.push_back(view(a.pos));
    const QColor centreColour = ElementColour(scene_.centre.element);

    // Faces: a face turned away from the viewer lies behind the centre, one turned towards it in
    // front; within each group the farther face first.
    struct DepthFace {
        double depth;
        bool front;
        ScenePrimitive prim;
    };
    std::vector<DepthFace> faces;
    for (const auto& f : scene_.faces) {
        if (f.size() < 3) continue;
        QVector3D centroid;
        ScenePrimitive p;
        p.kind = ScenePrimitive::Face;
        for (int v : f) {
            centroid += lig[static_cast<std::size_t>(v)];
            p.points << screen(lig[static_cast<std::size_t>(v)]);
        }
        centroid /= static_cast<float>(f.size());
        // Outward normal: the face's own normal turned away from the centre (the origin).
        QVector3D n = QVector3D::crossProduct(lig[static_cast<std::size_t>(f[1])] - lig[static_cast<std::size_t>(f[0])],
                                              lig[static_cast<std::size_t>(f[2])] - lig[static_cast<std::size_t>(f[0])]);
        // With the centre at the origin, a normal pointing against the centroid points inward and
        // is flipped. This makes the direction independent of the vertex order.
        if (QVector3D::dotProduct(n, centroid) < 0) n = -n;
        const bool front = n.z() > 0;
        // Lit from the viewer's side: faces turned towards the viewer are lighter; edges of the
        // faces behind are fainter, so that front and back read apart.
        const float facing = std::abs(n.normalized().z());
        // facing runs from 0 to 1. A face seen edge-on keeps lighter(100), the centre colour
        // itself, and one seen square-on gets lighter(145).
        p.fill = centreColour.lighter(static_cast<int>(100 + 45 * facing));
        // Back faces are more transparent (alpha 50 of 255) than front ones (90), so the back of
        // the hull shows through the front.
        p.fill.setAlpha(front ? 90 : 50);
        p.stroke = centreColour.darker(170);
        if (!front) p.stroke.setAlpha(110);
        // Centroid z is the depth; a smaller z is farther from the viewer.
        faces.push_back({centroid.z(), front, p});
    }
    // Ascending depth draws far faces first; stable_sort keeps faces of equal depth in the order
    // of scene_.faces.
    std::stable_sort(faces.begin(), faces.end(), [](const DepthFace& a, const DepthFace& b) { return a.depth < b.depth; });

    auto sphere = [&](const QVector3D& v, double radius, const QColor& colour, int atom) {
        ScenePrimitive p;
        p.kind = ScenePrimitive::Sphere;
        p.centre = screen(v);
        p.radius = radius * scale;
        p.fill = colour;
        p.stroke = colour.darker(200);
        p.atom = atom;
        return p;
    };
    // Ligand indices sorted by view depth, far to near; back spheres, bonds, front spheres and
    // labels all follow this order.
    std::vector<int> order(lig.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return lig[static_cast<std::size_t>(a)].z() < lig[static_cast<std::size_t>(b)].z();
    });

    // Back faces go first, then the ligands behind the centre's plane (z < 0), so everything drawn
    // later can cover them.
    for (const auto& f : faces)
        if (!f.front) out.push_back(f.prim);
    for (int i : order)
        if (lig[static_cast<std::size_t>(i)].z() < 0)
            out.push_back(sphere(lig[static_cast<std::size_t>(i)], kLigandRadius,
                                 ElementColour(scene_.ligands[static_cast<std::size_t>(i)].element), i));
    // Every bond is drawn after the back spheres and before the centre sphere. Each bond therefore
    // starts under the centre atom and runs over the ligands behind it.
    for (int i : order) {
        ScenePrimitive b;
        b.kind = ScenePrimitive::Bond;
        b.points << screen(QVector3D()) << screen(lig[static_cast<std::size_t>(i)]);
        b.stroke = QColor(90, 90, 90);
        b.atom = i;
        out.push_back(b);
    }
    // The atom index -1 lets HoverText tell the centre from a ligand.
    out.push_back(sphere(QVector3D(), kCentreRadius, centreColour, -1));
    // Front faces cover the centre and the bonds behind them; front ligands then cover the front
    // faces.
    for (const auto& f : faces)
        if (f.front) out.push_back(f.prim);
    for (int i : order)
        if (lig[static_cast<std::size_t>(i)].z() >= 0)
            out.push_back(sphere(lig[static_cast<std::size_t>(i)], kLigandRadius,
                                 ElementColour(scene_.ligands[static_cast<std::size_t>(i)].element), i));
    // Labels on top, beside their atoms.
    auto label = [&](const QVector3D& v, double radius, const QString& text) {
        ScenePrimitive p;
        p.kind = ScenePrimitive::Label;
        // The anchor sits up and to the right of the atom, 0.8 radius away on each axis, so the
        // text starts near the sphere's upper right edge.
        p.centre = screen(v) + QPointF(radius * scale * 0.8, -radius * scale * 0.8);
        p.text = text;
        p.stroke = Qt::black;
        return p;
    };
    for (int i : order)
        out.push_back(label(lig[static_cast<std::size_t>(i)], kLigandRadius, scene_.ligands[static_cast<std::size_t>(i)].label));
    out.push_back(label(QVector3D(), kCentreRadius, scene_.centre.label));
    return out;
}

int PolyhedronCanvas::Render(QPainter& painter, const QSizeF& size) const {
    // save and restore leave the caller's pen, brush, font and hints as they were, so one painter
    // can serve the widget and the PNG export.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Counts the Face primitives drawn; facesDrawn_ is mutable, so this const method can record
    // the count for FacesDrawn.
    int faces = 0;
    QFont font = painter.font();
    // The font grows with the picture but never drops below 7 points; a 900 px export uses 15
    // points.
    font.setPointSizeF(std::max(7.0, std::min(size.width(), size.height()) / 60.0));
    painter.setFont(font);
    for (const ScenePrimitive& p : Layout(size)) {
        switch (p.kind) {
            case ScenePrimitive::Face:
                painter.setPen(QPen(p.stroke, 1.2));
                painter.setBrush(p.fill);
                painter.drawPolygon(p.points);
                ++faces;
                break;
            case ScenePrimitive::Bond:
                painter.setPen(QPen(p.stroke, 2.0, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(p.points.at(0), p.points.at(1));
                break;
            case ScenePrimitive::Sphere: {
                // The gradient's focus sits a third of the radius up and left of the centre, a
                // highlight that fades to a darker rim. Its 1.3 radius lets the dark end fall just
                // outside the outline.
                QRadialGradient g(p.centre - QPointF(p.radius / 3, p.radius / 3), p.radius * 1.3);
                g.setColorAt(0, p.fill.lighter(160));
                g.setColorAt(1, p.fill.darker(120));
                painter.setPen(QPen(p.stroke, 1.0));
                painter.setBrush(g);
                painter.drawEllipse(p.centre, p.radius, p.radius);
                break;
            }
            case ScenePrimitive::Label:
                painter.setPen(p.stroke);
                painter.drawText(p.centre, p.text);
                break;
        }
    }
    painter.restore();
    facesDrawn_ = faces;
    return faces;
}

void PolyhedronCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a scene, a hint is drawn instead and the face count drops to 0.
    if (!scene_.valid) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("Calculate, then choose a centre to see its coordination polyhedron."));
        facesDrawn_ = 0;
        return;
    }
    // Uses the widget's size, the same size HoverText passes to Layout, so hover hits match what
    // is on screen.
    Render(painter, size());
}

QString PolyhedronCanvas::HoverText(const QPointF& pos) const {
    const auto prims = Layout(size());
    // Nearest first: atoms, then bonds.
    for (auto it = prims.rbegin(); it != prims.rend(); ++it) {
        if (it->kind != ScenePrimitive::Sphere) continue;
        if (std::hypot(pos.x() - it->centre.x(), pos.y() - it->centre.y()) > it->radius) continue;
        // The centre has no distance of its own to show.
        if (it->atom < 0) return scene_.centre.label;
        const SceneAtom& a = scene_.ligands[static_cast<std::size_t>(it->atom)];
        return scene_.centre.label + " - " + a.label + "  " + Length(a.distance);
    }
    for (auto it = prims.rbegin(); it != prims.rend(); ++it) {
        if (it->kind != ScenePrimitive::Bond) continue;
        // A bond counts as hit within kHoverTolerance pixels of its segment, ends included.
        if (SegmentDistance(pos, it->points.at(0), it->points.at(1)) > kHoverTolerance) continue;
        const SceneAtom& a = scene_.ligands[static_cast<std::size_t>(it->atom)];
        return scene_.centre.label + " - " + a.label + "  " + Length(a.distance);
    }
    return {};
}

// Remembers the press point; without it, the first drag step would jump by the distance from the
// end of the last drag.
void PolyhedronCanvas::mousePressEvent(QMouseEvent* e) { lastMouse_ = e->position(); }

void PolyhedronCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) {
        const QPointF d = e->position() - lastMouse_;
        lastMouse_ = e->position();
        // Half a degree per pixel: a 100 px drag to the right turns the view 50 degrees about the
        // vertical axis.
        Rotate(d.x() * 0.5, d.y() * 0.5);
    }
}

void PolyhedronCanvas::wheelEvent(QWheelEvent* e) {
    // One notch of a usual wheel reports 120, giving 1.0015^120 ≈ 1.197. A notch back gives about
    // 0.835, so in and out cancel.
    Zoom(std::pow(1.0015, e->angleDelta().y()));
    e->accept();
}

bool PolyhedronCanvas::event(QEvent* e) {
    // Tooltips are built on demand from the point under the cursor. Returning true keeps the base
    // class from showing a tooltip of its own.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = HoverText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(e);
}

bool PolyhedronCanvas::SavePng(const QString& path, const QSize& size) const {
    // The export has its own size, independent of the widget, but shares the current rotation and
    // zoom. It is filled white because a new ARGB32 image holds undefined pixels.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(painter, size);
    painter.end();
    return image.save(path, "PNG");
}

// Built primitive by primitive from the same Layout as the screen, so the SVG matches the
// on-screen picture in drawing order and geometry.
QByteArray PolyhedronCanvas::Svg(const QSizeF& size) const {
    QString s;
    s += QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
             .arg(Num(size.width()), Num(size.height()));
    s += QString("<title>%1</title>\n").arg(Xml(scene_.centre.label));
    s += QString("<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n").arg(Num(size.width()), Num(size.height()));
    // The size is in SVG user units, at least 9: a 900 px picture gets 20, larger than Render's 15
    // points.
    const double fontSize = std::max(9.0, std::min(size.width(), size.height()) / 45.0);
    for (const ScenePrimitive& p : Layout(size)) {
        switch (p.kind) {
            case ScenePrimitive::Face: {
                QString pts;
                for (const QPointF& q : p.points) pts += Num(q.x()) + "," + Num(q.y()) + " ";
                // These colour strings carry no alpha, so each colour's alpha goes into
                // fill-opacity and stroke-opacity; for example, alpha 90 of 255 is written as
                // 0.353.
                s += QString("<polygon class=\"face\" points=\"%1\" fill=\"%2\" fill-opacity=\"%3\" stroke=\"%4\" "
                             "stroke-opacity=\"%5\" stroke-width=\"1.2\"/>\n")
                         .arg(pts.trimmed(), SvgColour(p.fill), QString::number(p.fill.alphaF(), 'f', 3),
                              SvgColour(p.stroke), QString::number(p.stroke.alphaF(), 'f', 3));
                break;
            }
            case ScenePrimitive::Bond:
                // The title element lets SVG viewers show the same text as HoverText when a bond
                // is pointed at.
                s += QString("<line class=\"bond\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                             "stroke-width=\"2\" stroke-linecap=\"round\"><title>%6</title></line>\n")
                         .arg(Num(p.points[0].x()), Num(p.points[0].y()), Num(p.points[1].x()), Num(p.points[1].y()),
                              SvgColour(p.stroke),
                              Xml(scene_.centre.label + " - " + scene_.ligands[static_cast<std::size_t>(p.atom)].label +
                                  "  " + Length(scene_.ligands[static_cast<std::size_t>(p.atom)].distance)));
                break;
            case ScenePrimitive::Sphere:
                s += QString("<circle class=\"atom\" cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"%5\"/>\n")
                         .arg(Num(p.centre.x()), Num(p.centre.y()), Num(p.radius), SvgColour(p.fill),
                              SvgColour(p.stroke));
                break;
            case ScenePrimitive::Label:
                // The anchor is the left end of the text's baseline, as with QPainter::drawText at
                // a point.
                s += QString("<text x=\"%1\" y=\"%2\" font-family=\"sans-serif\" font-size=\"%3\">%4</text>\n")
                         .arg(Num(p.centre.x()), Num(p.centre.y()), Num(fontSize), Xml(p.text));
                break;
        }
    }
    s += "</svg>\n";
    return s.toUtf8();
}

bool PolyhedronCanvas::SaveSvg(const QString& path, const QSize& size) const {
    QFile f(path);
    // Truncate replaces any earlier file; a failed open returns false before the SVG is built.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray data = Svg(size);
    // Reports success only when every byte was written and flushed.
    return f.write(data) == data.size() && f.flush();
}

// ----- the panel -----

PolyhedronPanel::PolyhedronPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("PolyhedronPanel");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Centre")));
    centres_ = new QComboBox;
    centres_->setObjectName("PolyhedronCentreCombo");
    centres_->setMinimumContentsLength(8);
    centres_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(centres_, 1);
    auto* reset = new QPushButton(tr("Reset view"));
    reset->setObjectName("PolyhedronResetButton");
    png_ = new QPushButton(tr("PNG..."));
    png_->setObjectName("PolyhedronPngButton");
    png_->setToolTip(tr("Export the picture as PNG"));
    svg_ = new QPushButton(tr("SVG..."));
    svg_->setObjectName("PolyhedronSvgButton");
    svg_->setToolTip(tr("Export the picture as SVG"));
    for (auto* b : {reset, png_, svg_}) top->addWidget(b);
    v->addLayout(top);
    canvas_ = new PolyhedronCanvas;
    canvas_->setToolTip(QString());
    v->addWidget(canvas_, 1);
    measures_ = new QLabel;
    measures_->setObjectName("PolyhedronMeasures");
    measures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    measures_->setWordWrap(true);
    v->addWidget(measures_);
    auto* hint = new QLabel(tr("Drag to rotate, wheel to zoom; point at a bond for its length."));
    hint->setEnabled(false);
    hint->setWordWrap(true);
    v->addWidget(hint);

    // activated fires only on a user's choice, so refilling the list in SetCentres emits no
    // centreChosen.
    connect(centres_, &QComboBox::activated, this, [this](int i) { emit centreChosen(i); });
    connect(reset, &QPushButton::clicked, canvas_, &PolyhedronCanvas::ResetView);
    connect(png_, &QPushButton::clicked, this, &PolyhedronPanel::exportPngRequested);
    connect(svg_, &QPushButton::clicked, this, &PolyhedronPanel::exportSvgRequested);
    // Starts from an empty scene: no measures, and export buttons disabled until a centre is
    // shown.
    SetScene(PolyhedronScene{});
}

void PolyhedronPanel::SetCentres(const QStringList& labels, int current) {
    // The list is replaced, not merged; a current of -1 leaves nothing selected.
    centres_->clear();
    centres_->addItems(labels);
    centres_->setCurrentIndex(current);
}

int PolyhedronPanel::CurrentCentre() const { return centres_->currentIndex(); }

void PolyhedronPanel::SetScene(const PolyhedronScene& scene) {
    canvas_->SetScene(scene);
    QStringList rows;
    for (const auto& [name, value] : scene.measures)
        rows << "<tr><td>" + name.toHtmlEscaped() + "</td><td>&nbsp;&nbsp;" + value.toHtmlEscaped() + "</td></tr>";
    QString html = "<table>" + rows.join(QString()) + "</table>";
    if (!scene.note.isEmpty()) html += "<p><i>" + scene.note.toHtmlEscaped() + "</i></p>";
    // Measures, note and exports are offered only for a valid scene.
    measures_->setText(scene.valid ? html : QString());
    png_->setEnabled(scene.valid);
    svg_->setEnabled(scene.valid);
}

}  // namespace quarzel::ui
