// The whole command-line program behind main(): options, input files, batch run, exit status.
#include "cli/app.hpp"
#include "cli/cli.hpp"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/batch.hpp"
#include "cli/file_job.hpp"
#include "cli/file_list.hpp"
#include "cli/options.hpp"
#include "report/csv_export.hpp"

namespace quarzel::cli {

namespace fs = std::filesystem;

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& decimalSeparator, bool errIsTerminal) {
    ParseResult p = ParseArgs(args);
    if (!p.error.empty()) {
        err << "quarzel-cli: " << p.error << "\n"
            << "Usage: quarzel-cli [OPTIONS] FILE_OR_FOLDER...   (quarzel-cli --help lists the options)\n";
        return kExitUsage;
    }
    const CliOptions& o = p.options;
    if (o.help) {
        out << HelpText();
        return kExitOk;
    }
    if (o.version) {
        out << "quarzel-cli " << QUARZEL_VERSION << "\n";
        return kExitOk;
    }
    std::vector<std::string> inputs = o.inputs;
    for (const std::string& list : o.filesFrom) {
        std::string error;
        if (!ReadFileList(list, inputs, error)) {
            err << "quarzel-cli: " << error << "\n";
            return kExitUsage;
        }
    }
    std::vector<InputFile> files = CollectInputFiles(inputs);
    if (files.empty()) {
        err << "quarzel-cli: No CIF file found.\n";
        return kExitFileFailed;
    }
    // A part may be empty when there are more parts than files: nothing to do, no failure.
    if (o.shardCount > 0) files = Shard(std::move(files), o.shardIndex, o.shardCount);
    if ((!o.csvFile.empty() || !o.jsonFile.empty()) && files.size() > 1) {
        err << "quarzel-cli: --csv and --json take one input file; " << files.size()
            << " were given (use --table for a summary of many).\n";
        return kExitUsage;
    }
    if (!o.bvparm.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.bvparm, ec)) {
            err << "quarzel-cli: Bond-valence parameter file " << o.bvparm << " not found.\n";
            return kExitUsage;
        }
    }
    if (!o.outDir.empty()) {
        MarkNameClashes(files, o.outDir);
        std::error_code ec;
        fs::create_directories(o.outDir, ec);
        if (!fs::is_directory(o.outDir, ec)) {
            err << "quarzel-cli: Cannot create the folder " << o.outDir << ".\n";
            return kExitUsage;
        }
        if (o.resume) MarkComplete(files, o);
    }
    BatchIo io;
    io.out = &out;
    io.err = &err;
    io.errIsTerminal = errIsTerminal;
    io.csvSeparator = CsvSeparator(decimalSeparator);
    FileProcessor process = [&o, &decimalSeparator](const InputFile& f) {
        return ProcessFile(f, o, decimalSeparator);
    };
    return RunBatch(files, o, process, io);
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunCli(args, out, err, ".", false);
}

}  // namespace quarzel::cli
