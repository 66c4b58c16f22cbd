// CSV export of the polyhedron-geometry summary for spreadsheets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Rows of the geometry summary table; ca = 1 cation-centred, any other anion-centred. Fields are
// separated by "," when the user's decimal separator is ".", else by ";"; numbers always use ".".
std::vector<std::string> BuildPolGeomCSV(const Model& m, int ca, std::string_view decimalSeparator);

// Writes that table to FN (UTF-8 with a byte-order mark, CR LF, replacing an existing file).
// Returns false after a message naming the file when it cannot be written.
bool SavePolGeomCSV(const Model& m, int ca, const std::string& FN, std::string_view decimalSeparator,
                    MessageSink& sink);

}  // namespace quarzel
