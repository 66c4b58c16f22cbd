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

bool IsWholeNumber(const std::string& s) {
    int v = 0;
    auto res = std::from_chars(s.data() + (!s.empty() && (s[0] == '-' || s[0] == '+')), s.data() + s.size(), v);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Lines of a bond-valence parameter table where the table reads them: "Si 4 O -2 1.624 0.37 ...".
std::size_t ParameterLineCount(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (std::size_t i = kBVParmFirstLine; i < lines.size(); ++i) {
        const std::string line = ElimDupBlanks(ElimLeadBlanks(RepTabs(lines[i])));
        double r0 = 0;
        try {
            r0 = xStrToFloat(GetCol(' ', line, 4));
        } catch (const ConversionError&) {
            continue;
        }
        if (ValidSymbol(GetCol(' ', line, 0)) && IsWholeNumber(GetCol(' ', line, 1)) &&
            ValidSymbol(GetCol(' ', line, 2)) && IsWholeNumber(GetCol(' ', line, 3)) && r0 > 0)
            ++n;
    }
    return n;
}

// The same file, also through another name or a link; false when either does not exist.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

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
    std::vector<InputFile> files = CollectInputFiles(o.inputs);
    if (files.empty()) {
        err << "quarzel-cli: No CIF file found.\n";
        return kExitFileFailed;
    }
    if ((!o.csvFile.empty() || !o.jsonFile.empty()) && files.size() > 1) {
        err << "quarzel-cli: --csv and --json take one input file; " << files.size()
            << " were given (use --table for a summary of many).\n";
        return kExitUsage;
    }
    if (!o.bvparm.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.bvparm, ec)) {
            err << "quarzel-cli: Bond-valence parameter file " << EscapeControlChars(o.bvparm) << " not found.\n";
            return kExitUsage;
        }
        std::vector<std::string> lines;
        if (!ReadBVParmFile(o.bvparm, lines) || ParameterLineCount(lines) == 0) {
            err << "quarzel-cli: No bond-valence parameter lines were found in " << EscapeControlChars(o.bvparm)
                << " (lines such as \"Si 4 O -2 1.624 0.37\" from line " << kBVParmFirstLine + 1 << " on).\n";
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
    if (!o.outDir.empty()) {
        MarkNameClashes(files, o.outDir);
        std::error_code ec;
        fs::create_directories(o.outDir, ec);
        if (!fs::is_directory(o.outDir, ec)) {
            err << "quarzel-cli: Cannot create the folder " << o.outDir << ".\n";
            return kExitUsage;
        }
    }
    BatchIo io;
    io.out = &out;
    io.err = &err;
    io.errIsTerminal = errIsTerminal;
    io.csvSeparator = CsvSeparator(decimalSeparator);
    io.stop = stop;
    if (o.jobs == 0) io.availableMemory = AvailableMemory();
    FileProcessor process = [&o, &decimalSeparator](const InputFile& f) {
        return ProcessFile(f, o, decimalSeparator);
    };
    return RunBatch(files, o, process, io);
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunCli(args, out, err, ".", false);
}

}  // namespace quarzel::cli
