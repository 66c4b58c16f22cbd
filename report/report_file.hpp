// Writing report and table files: UTF-8 with a byte-order mark, CR LF line ends, replaced safely.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "report/results.hpp"

namespace quarzel {

// One output file written in place of its target at once, or not at all. The bytes go to a
// temporary file that is created exclusively, under an unpredictable name, in the target's
// folder (never through a link); Commit() writes it to disk (fsync) and renames it over the
// target. The target itself is never opened: a symbolic link at the target name is replaced
// (not written through), a read-only file or anything but a regular file (a folder, a FIFO,
// a device) is refused. An uncommitted file is removed by Abandon() or the destructor.
// Failure texts read "Could not write the file "PATH": reason".
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Abandon(); }

    // Checks the target and creates the temporary file; false with Error() set.
    bool Open(const std::string& path);
    // Appends bytes, handed to the system at once (a crash keeps what was appended in the
    // temporary file); false with Error() set.
    bool Append(const std::string& bytes);
    // fsync, close, checks the target again and renames; false with Error() set (the temporary
    // file is then removed).
    bool Commit();
    // Removes the temporary file, if any.
    void Abandon();

    const std::string& Error() const { return error_; }
    const std::string& TemporaryPath() const { return tmp_; }

private:
    bool Fail(const std::string& reason);
    std::string path_, tmp_, error_;
    int fd_ = -1;
};

// Writes bytes to path through an AtomicFile. Returns "" or the failure text.
std::string WriteFileAtomically(const std::string& path, const std::string& bytes);

// The program's text-file form of lines: a UTF-8 byte-order mark, then every line followed by CR LF.
std::string BomCrlfText(const std::vector<std::string>& lines);

// Writes lines to path: a UTF-8 byte-order mark, then every line followed by CR LF, through an
// AtomicFile. Returns false after a message naming the file and the reason when anything fails.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink);

// Writes a report of the given kind to its autosave file OutPath + Title + suffix.
bool AutosaveReport(const Model& m, ReportKind kind, const std::vector<std::string>& lines, MessageSink& sink);

}  // namespace quarzel
