// Writing the command line's own output files (tables, JSON) and joining report lines for stdout.
#pragma once

#include <string>
#include <vector>

namespace quarzel::cli {

// Lines joined with LF, each line ended (the stdout form of a report).
std::string JoinLf(const std::vector<std::string>& lines);

// Writes bytes to path with the one atomic writer of every output (AtomicFile). Returns "" or
// a message naming the file and the reason.
std::string WriteBytes(const std::string& path, const std::string& bytes);

// The program's text-file form: UTF-8 byte-order mark, every line ended by CR LF.
std::string BomCrlf(const std::vector<std::string>& lines);

}  // namespace quarzel::cli
