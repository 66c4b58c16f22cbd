// quarzel._quarzel: the compiled part of the Python module. It reads structures, calculates them
// with the command line's options and hands out the command line's own JSON document, reports
// and table rows; the Python package (python/quarzel) builds the friendly interface on it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/file_job.hpp"
#include "cli/file_list.hpp"
#include "cli/json_export.hpp"
#include "cli/options.hpp"
#include "cli/sites.hpp"
#include "cli/summary_table.hpp"
#include "geometry/pol_geometry.hpp"
#include "input/cif_reader.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "report/results.hpp"

namespace py = pybind11;

namespace quarzel::python {

namespace {

// A structure as read from a file or text: the loaded model, never calculated itself (every
// calculation works on a copy, so one structure serves many calculations and threads).
struct Structure {
    std::shared_ptr<const Model> model;
    std::vector<std::string> warnings;
};

// Command-line options parsed and checked once; reused for many calculations.
struct Options {
    cli::CliOptions options;
};

// One calculated structure.
struct Result {
    std::unique_ptr<Model> model;
    cli::CliOptions options;
    cli::FileOutcome outcome;
    bool geometry = false;  // polyhedron geometry computed
};

// Raised with the reader's message; the Python package maps it onto quarzel.ReadError.
struct ReadFailure {
    std::string message;
};

std::string LastOr(const RecordingSink& sink, std::size_t from, const std::string& fallback) {
    return sink.messages.size() > from ? sink.messages.back() : fallback;
}

std::unique_ptr<Model> FreshModel(const std::vector<std::pair<std::string, double>>& oxidation,
                                  bool defaultOccupancy, const std::string& bvparm) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    m->BVParmPath = bvparm;
    for (const auto& [el, q] : oxidation) m->ReaderDefaultCharges.emplace_back(el, q);
    m->ReaderDefaultOccupancy = defaultOccupancy;
    return m;
}

Structure ReadStructure(bool fromText, const std::string& pathOrText, const std::string& name,
                        const std::vector<std::pair<std::string, double>>& oxidation, bool defaultOccupancy) {
    std::unique_ptr<Model> m = FreshModel(oxidation, defaultOccupancy, "");
    RecordingSink sink;
    bool ok;
    {
        py::gil_scoped_release release;
        ok = fromText ? ReadCifText(*m, pathOrText, name, sink) : ReadCifFile(*m, pathOrText, sink);
    }
    if (!ok) throw py::value_error(LastOr(sink, 0, "The file could not be read."));
    Structure s;
    s.warnings = sink.messages;
    s.model = std::move(m);
    return s;
}

Options ParseOptions(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back("--");
    all.push_back("-");  // an input is required by the parser; calculations take theirs apart
    cli::ParseResult p = cli::ParseArgs(all);
    if (!p.error.empty()) throw py::value_error(p.error);
    return Options{p.options};
}

void RunGeometry(Result& r) {
    if (r.geometry) return;
    RecordingSink sink;
    bool ok;
    {
        py::gil_scoped_release release;
        ok = RunPolyhedronGeometry(*r.model, sink);
    }
    if (!ok) throw std::runtime_error(LastOr(sink, 0, "The polyhedron geometry failed."));
    r.geometry = true;
}

std::shared_ptr<Result> Calculate(const Structure& s, const Options& opts) {
    auto r = std::make_shared<Result>();
    r->options = opts.options;
    std::string error;
    {
        py::gil_scoped_release release;
        r->model = std::make_unique<Model>(*s.model);
        Model& m = *r->model;
        // A structure read with other bond-valence settings: the options' file wins.
        m.BVParmPath = r->options.bvparm;
        RecordingSink sink;
        std::size_t seen = 0;
        error = cli::CalculateRead(m, r->options, sink, seen, r->outcome);
        for (; seen < sink.messages.size(); ++seen) r->outcome.warnings.push_back(sink.messages[seen]);
    }
    if (!error.empty()) throw std::runtime_error(error);
    if (r->options.geometry) RunGeometry(*r);
    return r;
}

std::string JsonDocument(const Result& r) {
    return cli::JsonText(cli::StructureJson(*r.model, r.geometry));
}

// Report kind 1..8 as text with LF line ends, each line ended: the lines of the report file.
std::string Report(Result& r, int kind) {
    const bool anion = !r.model->ShowCations;
    if (kind < 1 || kind > 8) throw py::value_error("Report kind must be 1 to 8.");
    const bool kindAnion = kind == 3 || kind == 4 || kind == 7 || kind == 8;
    if (kindAnion != anion)
        throw py::value_error("Report kind " + std::to_string(kind) + " belongs to the " +
                              (kindAnion ? "anion" : "cation") + "-centred view; this result was calculated in the " +
                              (anion ? "anion" : "cation") + "-centred view.");
    if (kind >= 5) RunGeometry(r);
    RecordingSink sink;
    ReportLines lines;
    {
        py::gil_scoped_release release;
        Model& m = *r.model;
        const bool detailed = m.DetailedResults;
        lines = LoadResults(m, kind, sink);
        m.DetailedResults = detailed;
    }
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

std::string TableRowJson(const cli::TableRow& row) { return cli::TableJsonLines({row}).front(); }

// One file as quarzel-cli runs it in a batch: the --table row as JSON text (the CLI's JSON Lines
// form) and the paths written. opts may name a --json file or an --out folder.
std::pair<std::string, std::vector<std::string>> ProcessPath(const std::string& path, const Options& opts) {
    cli::FileOutcome r;
    {
        py::gil_scoped_release release;
        cli::InputFile f{path, ""};
        try {
            r = cli::ProcessFile(f, opts.options, ".");
            r.row.file = path;
            r.row.ok = r.ok;
            if (!r.ok && r.row.message.empty()) r.row.message = r.error;
            if (r.row.bvSource.empty()) r.row.bvSource = r.bvSource;
        } catch (const std::exception& e) {
            r = cli::FileOutcome{};
            r.row.file = path;
            r.row.message = std::string("Internal error: ") + e.what();
        }
    }
    return {TableRowJson(r.row), r.written};
}

// The rows of files that fail before any calculation (missing file, unreadable folder).
std::string FailedRowJson(const std::string& path, const std::string& message) {
    cli::TableRow row;
    row.file = path;
    row.ok = false;
    row.message = message;
    return TableRowJson(row);
}

}  // namespace

}  // namespace quarzel::python

PYBIND11_MODULE(_quarzel, mod) {
    using namespace quarzel::python;
    namespace cli = quarzel::cli;
    mod.doc() = "Compiled core of the quarzel package (use the quarzel package instead).";
    mod.attr("__version__") = QUARZEL_VERSION;
    mod.attr("json_schema_version") = cli::kJsonSchemaVersion;

    py::class_<Structure>(mod, "Structure")
        .def_property_readonly("title", [](const Structure& s) { return s.model->Title; })
        .def_property_readonly("source", [](const Structure& s) { return s.model->SourcePath; })
        .def_property_readonly("warnings", [](const Structure& s) { return s.warnings; })
        .def_property_readonly("cation_sites", [](const Structure& s) { return s.model->AClength; })
        .def_property_readonly("anion_sites", [](const Structure& s) { return s.model->AAlength; })
        .def("site_lines", [](const Structure& s) { return cli::SitesLines(*s.model); });

    py::class_<Options>(mod, "Options");

    py::class_<Result, std::shared_ptr<Result>>(mod, "Result")
        .def("json", &JsonDocument)
        .def("report", &Report, py::arg("kind"))
        .def("table_row", [](const Result& r) { return TableRowJson(r.outcome.row); })
        .def_property_readonly("warnings", [](const Result& r) { return r.outcome.warnings; })
        .def_property_readonly("view", [](const Result& r) { return r.model->ShowCations ? "cation" : "anion"; })
        .def_property_readonly("detailed", [](const Result& r) { return r.options.detailed; })
        .def_property_readonly("geometry", [](const Result& r) { return r.geometry; })
        .def("run_geometry", [](Result& r) { RunGeometry(r); });

    mod.def("read_file", [](const std::string& path, const std::vector<std::pair<std::string, double>>& oxidation,
                            bool defaultOccupancy) { return ReadStructure(false, path, "", oxidation, defaultOccupancy); },
            py::arg("path"), py::arg("oxidation"), py::arg("default_occupancy"));
    mod.def("read_text",
            [](const std::string& text, const std::string& name, const std::vector<std::pair<std::string, double>>& oxidation,
               bool defaultOccupancy) { return ReadStructure(true, text, name, oxidation, defaultOccupancy); },
            py::arg("text"), py::arg("name"), py::arg("oxidation"), py::arg("default_occupancy"));
    mod.def("parse_options", &ParseOptions, py::arg("args"),
            "Checks command-line options (without input files); ValueError with the message of the first fault.");
    mod.def("calculate", &Calculate, py::arg("structure"), py::arg("options"));
    mod.def("process_path", &ProcessPath, py::arg("path"), py::arg("options"));
    mod.def("failed_row", &FailedRowJson, py::arg("path"), py::arg("message"));
    mod.def("collect_input_files", [](const std::vector<std::string>& inputs) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& f : cli::CollectInputFiles(inputs)) out.emplace_back(f.path, f.error);
        return out;
    });
    mod.def("table_columns", &cli::TableColumns);
    mod.def("cif_title", [](const std::string& path) { return quarzel::CifTitle(path); });
}
