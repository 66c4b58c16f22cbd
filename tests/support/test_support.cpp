/*
 * Resolves test paths from the build-time macros QUARZEL_SOURCE_DIR and QUARZEL_TEST_DATA, and
 * reads whole files in binary mode so line endings arrive unchanged.
 */
#include "support/test_support.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarzel::test {

std::string SourceDir() { return QUARZEL_SOURCE_DIR; }
std::string ExamplePath(const std::string& name) { return SourceDir() + "/examples/" + name; }
std::string DataPath(const std::string& name) { return std::string(QUARZEL_TEST_DATA) + "/" + name; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SharedDir() {
    std::filesystem::path p = std::filesystem::path(SourceDir()).parent_path() / "shared";
    std::error_code ec;
    // An error from exists sets ec and returns false, so a location that cannot be checked counts
    // as absent.
    if (std::filesystem::exists(p / "data", ec)) return p.string();
    return "";
}

}  // namespace quarzel::test
