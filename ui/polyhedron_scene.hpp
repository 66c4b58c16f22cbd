// What the polyhedron view draws: one centre, its ligands, the faces of its hull and its measures.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QString>
#include <QVector3D>

#include "model/atoms.hpp"

namespace quarzel::ui {

struct SceneAtom {
    QString label;      // as the reports write it ("*" before a generated atom)
    QString element;    // chemical symbol, e.g. "Mg"
    QVector3D pos;      // Cartesian, Å
    double distance = 0;  // from the centre, Å (0 for the centre)
};

struct PolyhedronScene {
    bool valid = false;
    SceneAtom centre;
    std::vector<SceneAtom> ligands;
    // Faces of the hull as the geometry computed them: 0-based ligand indices, in cyclic order.
    std::vector<std::vector<int>> faces;
    // Name and value of each measure shown beside the picture, in order.
    std::vector<std::pair<QString, QString>> measures;
    QString note;  // why faces or measures are missing, "" when nothing is
};

// The chemical symbol at the start of a label: "*Mg2" -> "Mg", "Fe1-Mg1" -> "Fe", "O1a" -> "O".
QString ElementOfLabel(const QString& label);

// Colour of an element's spheres (the usual crystallographic colours; others get a stable hue).
QColor ElementColour(const QString& element);

// Puts the vertices of a convex planar face into cyclic order around its centre.
std::vector<int> CyclicOrder(const std::vector<int>& face, const std::vector<SceneAtom>& ligands);

// The polyhedron of centre `index` (1-based) of side ca (1 cations, 2 anions) after a calculation.
// withGeometry: the geometry stages have run on this calculation, so the record's faces and
// measures are current; otherwise the scene has atoms and bonds only.
PolyhedronScene SceneFromModel(const Model& m, int ca, int index, bool withGeometry);

// Hook for the shape measures of a polyhedron (continuous shape measures against the ideal
// polyhedra): appends their name and value to scene.measures once the geometry library provides
// them. Today it appends nothing.
void AppendShapeMeasures(const Model& m, int ca, int index, PolyhedronScene& scene);

}  // namespace quarzel::ui
