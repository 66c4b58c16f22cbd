// The command line's logic: argument parsing and the commands.
#include "cli/cli.hpp"

#include <memory>

#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "model/message_sink.hpp"

namespace quarzel::cli {

namespace {

// Printed on out for --help and on err after every usage error; it names the only arguments Run
// accepts besides -h.
const char* const kUsage =
    "Usage: quarzel-cli --sites FILE.cif   print the cell, space group and atom sites of FILE\n"
    "       quarzel-cli --help             show this text\n";

// Messages go to the error stream, one per line.
class StreamSink : public MessageSink {
public:
    explicit StreamSink(std::ostream& err) : err_(err) {}
    // Messages and status lines both go to the error stream, so out carries nothing but the
    // listing of Sites.
    void Message(const std::string& text) override { err_ << text << '\n'; }
    void Status(const std::string& text) override { err_ << text << '\n'; }

private:
    // Held by reference: the stream must outlive the sink.
    std::ostream& err_;
};

// Reads FILE into a fresh model with default settings. A failed read returns 1 after the reader's
// messages reach err; otherwise the listing goes to out and 0 is returned.
int Sites(const std::string& path, std::ostream& out, std::ostream& err) {
    // The model is large: keep it off the stack.
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    StreamSink sink(err);
    if (!ReadCifFile(*m, path, sink)) return 1;
    for (const std::string& line : SitesLines(*m)) out << line << '\n';
    return 0;
}

}  // namespace

std::vector<std::string> SitesLines(const Model& m) {
    std::vector<std::string> lines;
    lines.push_back("Title: " + m.Title);
    lines.push_back("a = " + m.a + "  b = " + m.b + "  c = " + m.c);
    lines.push_back("alpha = " + m.alpha + "  beta = " + m.beta + "  gamma = " + m.gamma);
    lines.push_back("Space group: " + m.spacegroup);
    lines.push_back("");
    lines.push_back("Atoms");
    for (const std::string& line : ShownSiteTableLines(m)) lines.push_back(line);
    lines.push_back(kGeneratedAtomsNote);
    return lines;
}

// Arguments are read left to right: --help returns at once wherever it stands, a repeated --sites
// keeps the last file name, and anything else is a usage error with status 2.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string sitesFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        } else if (arg == "--sites") {
            if (i + 1 >= args.size()) {
                err << "quarzel-cli: --sites needs a file name\n" << kUsage;
                return 2;
            }
            sitesFile = args[++i];
        } else {
            err << "quarzel-cli: unknown argument " << arg << "\n" << kUsage;
            return 2;
        }
    }
    // No --sites, or an empty name after it, also ends as a usage error.
    if (!sitesFile.empty()) return Sites(sitesFile, out, err);
    err << kUsage;
    return 2;
}

}  // namespace quarzel::cli
