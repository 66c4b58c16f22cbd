// Progress line of a batch run on stderr: files done of total, elapsed time, failures.
#include "cli/progress.hpp"

#include <ostream>

#include "model/text_helpers.hpp"

namespace quarzel::cli {

// Seconds are formatted by FF with the "0.0" pattern, e.g. "12/510 files, 3.4 s". The failure
// count is added only when it is not zero.
std::string ProgressText(std::size_t done, std::size_t total, double seconds, std::size_t failed) {
    std::string s = std::to_string(done) + "/" + std::to_string(total) + " files, " + FF("0.0", seconds) + " s";
    if (failed) s += ", " + std::to_string(failed) + " failed";
    return s;
}

// Interval between the plain progress lines written to something other than a terminal.
constexpr std::chrono::seconds kPlainInterval{5};

// start_ is declared after lastPlain_, so it is initialised from the same now() and both clocks
// begin together.
ProgressLine::ProgressLine(std::ostream& err, bool enabled, bool terminal, std::size_t total)
    : err_(err), enabled_(enabled), terminal_(terminal), total_(total),
      lastPlain_(std::chrono::steady_clock::now()), start_(lastPlain_) {}

void ProgressLine::Update(std::size_t done, std::size_t failed) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    double t = std::chrono::duration<double>(now - start_).count();
    if (!terminal_) {
        // Plain output writes at most one line per kPlainInterval, the first one no sooner than 5
        // s after construction, so a short run shows only the line from Finish.
        if (now - lastPlain_ < kPlainInterval) return;
        lastPlain_ = now;
        err_ << "progress: " << ProgressText(done, total_, t, failed) << "\n" << std::flush;
        return;
    }
    // "\r" returns to the start of the line and ESC [K erases to its end, so the new text replaces
    // the old in place without a line break.
    err_ << "\r\033[K" << ProgressText(done, total_, t, failed) << std::flush;
    shown_ = true;
}

void ProgressLine::Clear() {
    // There is nothing to erase unless Update has drawn a line since the last Clear or Finish.
    if (!enabled_ || !terminal_ || !shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
}

void ProgressLine::Finish(std::size_t done, std::size_t failed) {
    if (!enabled_) return;
    if (!terminal_) {
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        err_ << "progress: " << ProgressText(done, total_, t, failed) << "\n" << std::flush;
        return;
    }
    // The final counts are drawn once more and the line break leaves them on screen. shown_ is
    // reset so that a later Clear does not erase the next line.
    Update(done, failed);
    err_ << "\n" << std::flush;
    shown_ = false;
}

}  // namespace quarzel::cli
