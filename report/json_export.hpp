// Every result of one calculated structure as one JSON document (layout in docs/json-schema.md).
#pragma once

#include <nlohmann/json.hpp>

#include "model/atoms.hpp"
#include "report/shape_table.hpp"

namespace quarzel {

// Version of the document layout; raised whenever a key changes meaning or disappears.
inline constexpr int kJsonSchemaVersion = 1;

// Where a site's oxidation state came from, as the outputs name it: "file", "--oxidation" or
// "assigned" (Model::SiteOxidation::source).
std::string OxidationSourceText(const std::string& source);

// The object of one site row's oxidation state (label, element, state, source; source as the
// outputs name it), in the document and in the lines of a .jsonl summary table alike.
nlohmann::ordered_json OxidationJson(const std::string& label, const std::string& element, double state,
                                     const std::string& source);

// The document of a calculated model; geometry = true adds the polyhedron-geometry results of
// the centres of the calculated direction (after RunPolyhedronGeometry).
// shapes, when given, adds each listed centre's "shape" object (rows of ShapeRows(m)).
nlohmann::ordered_json StructureJson(const Model& m, bool geometry, const std::vector<ShapeRow>* shapes = nullptr);

// The "shape" object of one polyhedron (best and next shape, every measure, the distortion
// indices), as the document holds it.
nlohmann::ordered_json ShapeJson(const PolyhedronShape& p);

// The document as text, indented by two spaces. Texts from the file that are not valid UTF-8
// (labels, symbols) get U+FFFD for each bad byte sequence instead of failing the whole document.
std::string JsonText(const nlohmann::ordered_json& doc);

}  // namespace quarzel
