// Writing report and table files: UTF-8 with a byte-order mark, CR LF line ends, replaced safely.
#include "report/report_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report/results.hpp"

namespace quarzel {

namespace fs = std::filesystem;

namespace {

// The three-byte UTF-8 byte-order mark placed at the start of every text file.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

std::string Failure(const std::string& path, const std::string& reason) {
    return "Could not write the file \"" + path + "\": " + reason;
}

// Uses the system error text when err is set. Append passes 0 when write() returned 0, so the
// fallback wording is used there.
std::string Reason(int err, const char* fallback) { return err != 0 ? std::strerror(err) : fallback; }

// "" when the target may be replaced: absent, a symbolic link (replaced, not followed) or a
// writable regular file; else the reason.
std::string TargetProblem(const std::string& path) {
    // lstat examines a link itself rather than its target. A missing file is fine; any other lstat
    // failure is reported.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "" : Reason(errno, "the file cannot be examined");
    }
    if (S_ISLNK(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a folder has this name";
    if (!S_ISREG(st.st_mode)) return "the existing file is not a regular file";
    // AT_EACCESS checks write permission with the effective user and group IDs.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Reason(errno, "the existing file cannot be written to");
    return "";
}

}  // namespace

// Stores the message, deletes any temporary file and returns false, so callers can return its
// result directly.
bool AtomicFile::Fail(const std::string& reason) {
    error_ = Failure(path_, reason);
    Abandon();
    return false;
}

// Drops any earlier temporary file first. The new file is created beside the target as path plus
// ".<16 hex digits>.tmp", so the later rename stays within one folder. Only EEXIST leads to
// another of at most 100 tries.
bool AtomicFile::Open(const std::string& path) {
    Abandon();
    path_ = path;
    error_.clear();
    if (path.empty()) return Fail("no file name");
    if (std::string problem = TargetProblem(path); !problem.empty()) return Fail(problem);
    // 64 random bits per name: another user who can write in the folder cannot guess it, and
    // O_EXCL | O_NOFOLLOW never opens what stands there already.
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long r = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", r);
        const std::string tmp = path + suffix;
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tmp_ = tmp;
            return true;
        }
        if (errno != EEXIST) return Fail(Reason(errno, "the file could not be created"));
    }
    return Fail("no free temporary name");
}

// Loops over partial writes and retries on EINTR. A zero-byte write counts as a failure instead of
// looping forever.
bool AtomicFile::Append(const std::string& bytes) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(Reason(n < 0 ? errno : 0, "the file could not be written completely"));
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// fsync puts the data on disk before the rename makes the target name point at it. fd_ is reset
// before close, so a failing close is not closed again by Abandon.
bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    if (::fsync(fd_) != 0) return Fail(Reason(errno, "the file could not be written completely"));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        return Fail(Reason(errno, "the file could not be written completely"));
    }
    // The target may have changed since Open().
    if (std::string problem = TargetProblem(path_); !problem.empty()) return Fail(problem);
    // rename replaces the target in one step, so readers see either the old file or the complete
    // new one.
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) return Fail(Reason(errno, "the file could not be replaced"));
    // Cleared so that a later Abandon does not unlink the file now standing at the target name.
    tmp_.clear();
    // The new name on disk too (best effort: not every file system syncs folders).
    const std::string folder = fs::path(path_).parent_path().string();
    // A bare file name has an empty parent path, so the current folder is opened. Failures of the
    // folder sync are ignored.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Safe to call repeatedly: each part is released only while it is still held.
void AtomicFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmp_.empty()) {
        ::unlink(tmp_.c_str());
        tmp_.clear();
    }
}

std::string WriteFileAtomically(const std::string& path, const std::string& bytes) {
    AtomicFile f;
    // Short-circuits at the first failing step. Error() then holds the message set by Fail;
    // success returns an empty string.
    if (!f.Open(path) || !f.Append(bytes) || !f.Commit()) return f.Error();
    return "";
}

// The BOM comes first, then every line followed by CR LF, the last line included. An empty list
// gives only the BOM.
std::string BomCrlfText(const std::vector<std::string>& lines) {
    std::string text = kUtf8Bom;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
    const std::string error = WriteFileAtomically(path, BomCrlfText(lines));
    if (error.empty()) return true;
    sink.Message(error);
    return false;
}

// The target name comes from AutosavePath for this model and report kind; any write failure goes
// to sink.
bool AutosaveReport(const Model& m, ReportKind kind, const std::vector<std::string>& lines, MessageSink& sink) {
    return WriteTextLines(AutosavePath(m, kind), lines, sink);
}

}  // namespace quarzel
