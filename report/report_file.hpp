// Writing report and table files: UTF-8 with a byte-order mark, CR LF line ends, replaced safely.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Writes lines to path: a UTF-8 byte-order mark, then every line followed by CR LF. An existing
// file is replaced. The text goes first to a temporary file beside the target, which is renamed
// over it only when completely written, so a failed write never leaves a half-written file in
// its place. Returns false after a message naming the file when anything fails.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink);

// Writes a report of the given kind (1..8) to its autosave file OutPath + Title + suffix.
bool AutosaveReport(const Model& m, int kind, const std::vector<std::string>& lines, MessageSink& sink);

}  // namespace quarzel
