// Joining report lines for stdout.
#pragma once

#include <string>
#include <vector>

namespace quarzel::cli {

// Lines joined with LF, each line ended (the stdout form of a report).
std::string JoinLf(const std::vector<std::string>& lines);

}  // namespace quarzel::cli
