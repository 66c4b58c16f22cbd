// Locating and loading the bond-valence parameter table for the programs built on the core.
#include "host/bv_table.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

namespace fs = std::filesystem;

// Folder of the running executable, or "" when the system does not tell.
std::string ExecutableDir() {
    std::error_code ec;
    // Only a system that exposes /proc/self/exe gives a path; elsewhere the error code is set and
    // the folder is empty, so the caller skips that candidate.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

BVParmTable Failed(const std::string& message) {
    BVParmTable t;
    t.error = message;
    return t;
}

BVParmTable ReadFound(const std::string& path) {
    BVParmTable table;
    // The source path is recorded only when the read succeeds; a failed table carries just the
    // error text.
    if (!ReadBVParmFile(path, table.lines)) return Failed("Cannot read the bond-valence parameter file " + path + ".");
    table.source = path;
    return table;
}

BVParmTable ReadNamed(const std::string& path, const std::string& origin) {
    std::error_code ec;
    // A file named by the settings or the environment that does not exist is reported with its
    // origin, and no other place or the built-in table is tried instead.
    if (!fs::exists(path, ec)) return Failed("Bond-valence parameter file " + path + " (" + origin + ") not found.");
    return ReadFound(path);
}

}  // namespace

bool ReadBVParmFile(const std::string& path, std::vector<std::string>& lines) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    // Lines are cleared only after the file opened; a read that goes bad midway leaves them partly
    // filled and returns false.
    lines.clear();
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF endings give the same lines as LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // End of file also stops getline, so only a bad stream counts as a failed read.
    return !in.bad();
}

namespace {

// Where the table of m comes from: a file named by the settings or the environment (origin says
// which), a file found in the usual places (origin empty), or the built-in table (path empty).
struct BVParmLocation {
    std::string path, origin;
};

BVParmLocation LocateBVParm(const Model& m) {
    // The settings path wins, then the environment variable (an empty value counts as unset), then
    // the first existing candidate.
    if (!m.BVParmPath.empty()) return {m.BVParmPath, "settings"};
    if (const char* env = std::getenv("QUARZEL_BVPARM"); env != nullptr && *env != '\0')
        return {env, "QUARZEL_BVPARM"};
    // The bare name is looked up relative to the current working directory.
    std::vector<std::string> candidates{kBVParmFileName};
    if (!m.OutPath.empty()) candidates.push_back((fs::path(m.OutPath) / kBVParmFileName).string());
    const std::string exeDir = m.ExeDir.empty() ? ExecutableDir() : m.ExeDir;
    if (!exeDir.empty()) candidates.push_back((fs::path(exeDir) / kBVParmFileName).string());
    for (const std::string& path : candidates) {
        std::error_code ec;
        // A filesystem error while probing counts as the file being absent.
        if (fs::exists(path, ec)) return {path, ""};
    }
    return {};
}

BVParmTable Load(const BVParmLocation& where) {
    if (where.path.empty()) return BuiltInBVParmTable();
    if (!where.origin.empty()) return ReadNamed(where.path, where.origin);
    return ReadFound(where.path);
}

}  // namespace

BVParmTable LoadBVParmTable(const Model& m) { return Load(LocateBVParm(m)); }

const BVParmTable& BVParmTableCache::For(const Model& m) {
    const BVParmLocation where = LocateBVParm(m);
    // Origin is part of the key because a named file and a found file give different errors for
    // one path. The built-in table has the key "".
    const std::string key = where.path.empty() ? std::string() : where.origin + "\n" + where.path;
    // Locating probes the filesystem before the lock is taken; loading happens under the lock, so
    // one thread's load makes the others wait.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = tables_[key];
    // A table that failed to load is cached too, so its error comes back without a second read.
    if (!slot) slot = std::make_unique<BVParmTable>(Load(where));
    return *slot;
}

namespace {

bool IsWholeNumber(const std::string& s) {
    int v = 0;
    // One leading sign is skipped: "4" and "-2" pass, "4.0" fails because parsing stops at the
    // point.
    auto res = std::from_chars(s.data() + (!s.empty() && (s[0] == '-' || s[0] == '+')), s.data() + s.size(), v);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Lines of a bond-valence parameter table where the table reads them: "Si 4 O -2 1.624 0.37 ...".
std::size_t ParameterLineCount(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (std::size_t i = kBVParmFirstLine; i < lines.size(); ++i) {
        const std::string line = ElimDupBlanks(ElimLeadBlanks(RepTabs(lines[i])));
        double r0 = 0;
        try {
            // Column 4 is R0; a line whose R0 is no number is skipped, not counted.
            r0 = xStrToFloat(GetCol(' ', line, 4));
        } catch (const ConversionError&) {
            continue;
        }
        if (ValidSymbol(GetCol(' ', line, 0)) && IsWholeNumber(GetCol(' ', line, 1)) &&
            ValidSymbol(GetCol(' ', line, 2)) && IsWholeNumber(GetCol(' ', line, 3)) && r0 > 0)
            ++n;
    }
    return n;
}

}  // namespace

std::string BVParmFileProblem(const std::string& path, const std::string& shownName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "Bond-valence parameter file " + shownName + " not found.";
    std::vector<std::string> lines;
    if (!ReadBVParmFile(path, lines) || ParameterLineCount(lines) == 0)
        return "No bond-valence parameter lines were found in " + shownName +
               " (lines such as \"Si 4 O -2 1.624 0.37\" from line " + std::to_string(kBVParmFirstLine + 1) + " on).";
    return {};
}

}  // namespace quarzel
