// Running a list of input files on worker threads, each file on its own Model, output in input order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_list.hpp"
#include "cli/file_outcome.hpp"
#include "cli/options.hpp"

namespace quarzel::cli {

// Processes one input file completely (read, calculate, reports, files); must be safe to call
// from several threads at once for different files.
using FileProcessor = std::function<FileOutcome(const InputFile&)>;

// Where the run writes and how it shows progress.
struct BatchIo {
    std::ostream* out = nullptr;  // reports
    std::ostream* err = nullptr;  // messages, progress
    bool errIsTerminal = false;   // progress is shown on a terminal for more than one file
    std::string csvSeparator = ",";
    // Set to a signal number (SIGINT, SIGTERM) when the run must stop: the files in progress
    // are finished, no other is started, the table marks them as not run and the exit status
    // is 128 + the number. nullptr: never stopped.
    const std::atomic<int>* stop = nullptr;
    // Memory available to the run in bytes (nullopt: unknown); caps the default number of jobs.
    std::optional<std::uint64_t> availableMemory;
};

// Memory one job may need at its peak, for the default number of jobs: generous for common
// structures (a few MB each with models sized to the structure); a larger one that fails for
// want of memory is tried again alone.
inline constexpr std::uint64_t kMemoryPerJob = 64ull * 1024 * 1024;

// Number of worker threads for a --jobs value (0 = number of cores, at least 1) and a file count.
int WorkerCount(int jobs, std::size_t files);

// The default number of jobs: the cores, but no more than the available memory holds
// (kMemoryPerJob each, at least one).
int DefaultJobs(unsigned cores, std::optional<std::uint64_t> availableMemory);

// Memory available to this process: the smaller of MemAvailable and the room left under a
// cgroup limit; nullopt when neither can be read.
std::optional<std::uint64_t> AvailableMemory();

// Runs every file with up to `jobs` threads. Prints, in input order, each file's report on out
// and its messages on err ("path: message"); writes the --table file row by row as files
// finish. A file that fails for want of memory is tried once more alone. Returns the exit
// status: 0 when every file succeeded and every output was written, 1 otherwise, 128 + signal
// when stopped.
int RunBatch(const std::vector<InputFile>& files, const CliOptions& o, const FileProcessor& process,
             const BatchIo& io);

}  // namespace quarzel::cli
