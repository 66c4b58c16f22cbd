// Writing the command line's own output files and joining report lines for stdout.
#include "cli/text_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <functional>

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
    namespace fs = std::filesystem;
    // A temporary name unique per thread, so that parallel writers never share one.
    std::string tmp = path + ".tmp" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "Cannot write " + path + ": " + std::generic_category().message(errno) + ".";
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return "Cannot write " + path + ".";
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return "Cannot write " + path + ": " + ec.message() + ".";
    }
    return "";
}

}  // namespace quarzel::cli
