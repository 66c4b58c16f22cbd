// The polyhedron view: one coordination polyhedron drawn with QPainter (depth-sorted convex faces),
// rotated with the mouse, zoomed with the wheel, exported as PNG and SVG.
#pragma once

#include <vector>

#include <QMatrix4x4>
#include <QPointF>
#include <QPolygonF>
#include <QWidget>

#include "ui/polyhedron_scene.hpp"

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;

namespace quarzel::ui {

// One drawn element, in drawing order (far to near).
struct ScenePrimitive {
    enum Kind { Face, Bond, Sphere, Label } kind = Face;
    QPolygonF points;   // face outline, or the two ends of a bond
    QPointF centre;     // sphere centre or label anchor
    double radius = 0;  // sphere radius, px
    QColor fill;
    QColor stroke;
    QString text;       // label text
    int atom = -1;      // ligand index (0-based) of a bond or sphere; -1 for the centre
};

class PolyhedronCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PolyhedronCanvas(QWidget* parent = nullptr);

    void SetScene(const PolyhedronScene& scene);
    const PolyhedronScene& Scene() const { return scene_; }

    // Rotation back to the starting view, zoom 1.
    void ResetView();
    // Turns the view by angles in degrees about the screen's vertical and horizontal axes.
    void Rotate(double aboutVertical, double aboutHorizontal);
    void Zoom(double factor);
    double ZoomFactor() const { return zoom_; }
    const QMatrix4x4& Rotation() const { return rotation_; }

    // The drawing of the current scene in a picture of the given size, far to near.
    std::vector<ScenePrimitive> Layout(const QSizeF& size) const;
    // Draws the scene; returns the number of faces drawn.
    int Render(QPainter& painter, const QSizeF& size) const;
    int FacesDrawn() const { return facesDrawn_; }

    // The bond or atom under a point of the widget: "Mg1 - O1  2.0912 Å", "" when none.
    QString HoverText(const QPointF& pos) const;

    // Exports; false when the file cannot be written.
    bool SavePng(const QString& path, const QSize& size = QSize(900, 900)) const;
    bool SaveSvg(const QString& path, const QSize& size = QSize(900, 900)) const;
    QByteArray Svg(const QSizeF& size) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;

private:
    PolyhedronScene scene_;
    QMatrix4x4 rotation_;
    double zoom_ = 1.0;
    QPointF lastMouse_;
    mutable int facesDrawn_ = 0;
};

// The dockable panel: centre list, picture, view buttons and the measures of the polyhedron.
class PolyhedronPanel : public QWidget {
    Q_OBJECT
public:
    explicit PolyhedronPanel(QWidget* parent = nullptr);

    // The centres offered (labels in record order) and the one shown (0-based, -1 none).
    void SetCentres(const QStringList& labels, int current);
    int CurrentCentre() const;
    void SetScene(const PolyhedronScene& scene);
    PolyhedronCanvas* Canvas() const { return canvas_; }

signals:
    void centreChosen(int index);  // 0-based
    void exportPngRequested();
    void exportSvgRequested();

private:
    QComboBox* centres_ = nullptr;
    PolyhedronCanvas* canvas_ = nullptr;
    QLabel* measures_ = nullptr;
    QPushButton* png_ = nullptr;
    QPushButton* svg_ = nullptr;
};

}  // namespace quarzel::ui
