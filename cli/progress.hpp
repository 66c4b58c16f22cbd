// Progress line of a batch run on stderr: files done of total, elapsed time, failures.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace quarzel::cli {

// The text of the progress line, e.g. "12/510 files, 3.4 s, 1 failed".
std::string ProgressText(std::size_t done, std::size_t total, double seconds, std::size_t failed);

// Keeps one progress line at the bottom of a terminal: Update rewrites it in place, Clear
// removes it before other text is printed, Finish ends it with a line break. On anything else
// (a log file with --progress) it writes a plain line every few seconds instead.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool enabled, bool terminal, std::size_t total);
    void Update(std::size_t done, std::size_t failed);
    void Clear();
    void Finish(std::size_t done, std::size_t failed);

private:
    std::ostream& err_;
    bool enabled_;
    bool terminal_;
    std::size_t total_;
    std::chrono::steady_clock::time_point lastPlain_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace quarzel::cli
