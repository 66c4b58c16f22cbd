// The whole command-line program behind main(): options, input files, batch run, exit status.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace quarzel::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;          // every file succeeded
inline constexpr int kExitFileFailed = 1;  // at least one file failed
inline constexpr int kExitUsage = 2;       // invalid command line

// Runs the program on args (without the program name). decimalSeparator is the locale's
// (chooses the CSV field separator); errIsTerminal says whether err is a terminal (progress);
// stop, when given, is set to a signal number to stop a batch cleanly (see BatchIo::stop).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& decimalSeparator, bool errIsTerminal, const std::atomic<int>* stop = nullptr);

}  // namespace quarzel::cli
