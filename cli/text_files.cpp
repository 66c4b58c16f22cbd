// Writing the command line's own output files and joining report lines for stdout.
#include "cli/text_files.hpp"

#include "report/report_file.hpp"

namespace quarzel::cli {

std::string JoinLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) {
        s += l;
        s += '\n';
    }
    return s;
}

std::string BomCrlf(const std::vector<std::string>& lines) {
    std::string s = "\xEF\xBB\xBF";
    for (const auto& l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

std::string WriteBytes(const std::string& path, const std::string& bytes) {
    return WriteFileAtomically(path, bytes);
}

}  // namespace quarzel::cli
