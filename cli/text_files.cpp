// Joining report lines for stdout.
#include "cli/text_files.hpp"

namespace quarzel::cli {

std::string JoinLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) {
        s += l;
        s += '\n';
    }
    return s;
}

}  // namespace quarzel::cli
