// The whole command-line program behind main(): options, input files, batch run, exit status.
#include "cli/app.hpp"
#include "cli/cli.hpp"

#include <charconv>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/batch.hpp"
#include "cli/file_job.hpp"
#include "cli/file_list.hpp"
#include "cli/options.hpp"
#include "host/bv_table.hpp"
#include "input/cif_reader.hpp"
#include "model/text_helpers.hpp"
#include "report/csv_export.hpp"

namespace quarzel::cli {

namespace fs = std::filesystem;

namespace {

// The same file, also through another name or a link; false when either does not exist.
bool SameFile(const std::string& a, const std::string& b) {
    // The non-throwing overload returns false with ec set when either path is missing, so an
    // output file that does not exist yet does not stop the run.
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

// Every command-line problem prints a message and returns kExitUsage before any output folder is
// created or any file is processed; --help and --version print to out and return kExitOk without
// reading inputs.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& decimalSeparator, bool errIsTerminal, const std::atomic<int>* stop) {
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
    // ReadFileList appends each list's entries after the paths named directly, in the order the
    // lists were given.
    std::vector<std::string> inputs = o.inputs;
    for (const std::string& list : o.filesFrom) {
        std::string error;
        if (!ReadFileList(list, inputs, error)) {
            err << "quarzel-cli: " << error << "\n";
            return kExitUsage;
        }
    }
    std::vector<InputFile> files = CollectInputFiles(inputs);
    // No file at all counts as a file failure (status 1), not a usage error.
    if (files.empty()) {
        err << "quarzel-cli: No CIF file found.\n";
        return kExitFileFailed;
    }
    // A part may be empty when there are more parts than files: nothing to do, no failure.
    if (o.shardCount > 0) files = Shard(std::move(files), o.shardIndex, o.shardCount);
    // This check comes after sharding, so it counts only this part's files: a shard of one file
    // may still use --csv.
    if ((!o.csvFile.empty() || !o.jsonFile.empty()) && files.size() > 1) {
        err << "quarzel-cli: --csv and --json take one input file; " << files.size()
            << " were given (use --table for a summary of many).\n";
        return kExitUsage;
    }
    if (!o.bvparm.empty()) {
        if (const std::string problem = BVParmFileProblem(o.bvparm, EscapeControlChars(o.bvparm)); !problem.empty()) {
            err << "quarzel-cli: " << problem << "\n";
            return kExitUsage;
        }
    }
    // An output file that is one of the inputs would replace it (--csv a.cif a.cif).
    for (const std::string* output : {&o.csvFile, &o.jsonFile, &o.tableFile}) {
        if (output->empty()) continue;
        for (const InputFile& f : files) {
            if (f.error.empty() && SameFile(*output, f.path)) {
                err << "quarzel-cli: The output file " << EscapeControlChars(*output) << " is one of the input files.\n";
                return kExitUsage;
            }
        }
    }
    if (o.save) MarkNameClashes(files, "");
    // MarkComplete runs only with an output folder, so --resume without one leaves every file to
    // be calculated.
    if (!o.outDir.empty()) {
        MarkNameClashes(files, o.outDir);
        std::error_code ec;
        fs::create_directories(o.outDir, ec);
        // Errors from create_directories are ignored; this test alone decides, so a folder that
        // already exists passes.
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
    io.stop = stop;
    // Memory is measured only when the job count is left to the batch.
    if (o.jobs == 0) io.availableMemory = AvailableMemory();
    // Captured by reference, so every worker thread shares this one cache.
    BVParmTableCache tables;  // each bond-valence table read once per batch
    FileProcessor process = [&o, &decimalSeparator, &tables](const InputFile& f) {
        return ProcessFile(f, o, decimalSeparator, &tables);
    };
    // RunBatch's result is the program's exit status.
    return RunBatch(files, o, process, io);
}

// A '.' decimal separator, an err that is not a terminal and no stop flag.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunCli(args, out, err, ".", false);
}

}  // namespace quarzel::cli
