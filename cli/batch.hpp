// Running a list of input files on worker threads, each file on its own Model, output in input order.
#pragma once

#include <functional>
#include <iosfwd>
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
};

// Number of worker threads for a --jobs value (0 = number of cores, at least 1) and a file count.
int WorkerCount(int jobs, std::size_t files);

// Runs every file with up to `jobs` threads. Prints, in input order, each file's report on out
// and its messages on err ("path: message"); writes the --table file. Returns the exit status:
// 0 when every file succeeded, 1 otherwise.
int RunBatch(const std::vector<InputFile>& files, const CliOptions& o, const FileProcessor& process,
             const BatchIo& io);

}  // namespace quarzel::cli
