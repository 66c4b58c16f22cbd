// Writing report and table files: UTF-8 with a byte-order mark, CR LF line ends, replaced safely.
#include "report/report_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "report/results.hpp"

namespace quarzel {

namespace fs = std::filesystem;

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// A name beside the target that no other writer uses at the same time.
fs::path TemporaryBeside(const fs::path& target) {
    std::random_device rd;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
    fs::path tmp = target;
    tmp += suffix;
    return tmp;
}

std::string Failure(const std::string& path, const std::string& reason) {
    return "Could not write the file \"" + path + "\": " + reason;
}

// The system's reason for a failure when it left one, else a fallback text.
std::string Reason(int err, const char* fallback) { return err != 0 ? std::strerror(err) : fallback; }

}  // namespace

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
    const fs::path target(path);
    const fs::path tmp = TemporaryBeside(target);
    std::string text = kUtf8Bom;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }

    // An existing file that cannot be written to (read-only) is not replaced behind the user's back.
    std::error_code exists;
    if (fs::exists(target, exists) && !fs::is_directory(target, exists)) {
        errno = 0;
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe) {
            sink.Message(Failure(path, Reason(errno, "the existing file cannot be written to")));
            return false;
        }
    }

    errno = 0;
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
        sink.Message(Failure(path, Reason(errno, "the file could not be created")));
        return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    const bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) {
        const int err = errno;
        std::error_code ignore;
        fs::remove(tmp, ignore);
        sink.Message(Failure(path, Reason(err, "the file could not be written completely")));
        return false;
    }

    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        sink.Message(Failure(path, ec.message()));
        return false;
    }
    return true;
}

bool AutosaveReport(const Model& m, int kind, const std::vector<std::string>& lines, MessageSink& sink) {
    return WriteTextLines(AutosavePath(m, kind), lines, sink);
}

}  // namespace quarzel
