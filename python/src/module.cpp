// quarzel._quarzel: the compiled part of the Python module. It reads structures, calculates them
// with the command line's options and hands out the command line's own JSON document, reports
// and table rows; the Python package (python/quarzel) builds the friendly interface on it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/file_job.hpp"
#include "cli/file_list.hpp"
#include "report/json_export.hpp"
#include "cli/options.hpp"
#include "cli/sites.hpp"
#include "cli/summary_table.hpp"
#include "geometry/pol_geometry.hpp"
#include "geometry/shape_measure.hpp"
#include "input/cif_reader.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "report/results.hpp"
#include "report/shape_table.hpp"

namespace py = pybind11;

namespace quarzel::python {

namespace {

// A structure as read from a file or text. It keeps the text and reader options, not the large
// model: every calculation reads the text again into a model of its own, so one structure
// serves many calculations and threads and a list of thousands of structures stays small.
struct PyStructure {
    std::string text;
    std::string path;  // gives Title and the document's "source"
    std::vector<std::pair<std::string, double>> oxidation;
    bool defaultOccupancy = false;
    std::vector<std::string> warnings;
    std::string title, source;
    int cations = 0, anions = 0;
    std::vector<std::string> siteLines;
};

// Command-line options parsed and checked once; reused for many calculations.
struct Options {
    cli::CliOptions options;
};

// One calculated structure: the texts the command line would write, kept instead of the model.
struct Result {
    std::shared_ptr<PyStructure> structure;
    cli::CliOptions options;
    std::vector<std::string> warnings;
    std::string json;
    std::string row;
    bool anionView = false;
    bool geometry = false;
    std::map<ReportKind, std::string> reports;  // text with LF line ends
    std::string shapes;                   // the shape table's rows as a JSON array
};

std::string LastOr(const RecordingSink& sink, std::size_t from, const std::string& fallback) {
    return sink.messages.size() > from ? sink.messages.back() : fallback;
}

std::string TableRowJson(const cli::TableRow& row) { return cli::TableJsonLines({row}).front(); }

// The rows of the shape table (those of quarzel-cli --shapes) as a JSON array: the columns of
// the CSV in its order, named as in the document's "shape" object, with every measure.
std::string ShapeRowsJson(const std::vector<ShapeRow>& rows) {
    using J = nlohmann::ordered_json;
    auto num = [](double v) { return std::isfinite(v) ? J(v) : J(nullptr); };
    J out = J::array();
    for (const ShapeRow& r : rows) {
        const J shape = ShapeJson(r.shape);
        J row;
        row["structure"] = r.structure;
        row["kind"] = r.cation ? "cation" : "anion";
        row["index"] = r.index;
        row["centre"] = r.centre;
        row["cn"] = r.coordination;
        for (const char* key : {"best", "best_measure", "next", "next_measure", "quadratic_elongation",
                                "angle_variance", "index_shape", "distortion_baur"})
            row[key] = shape[key];
        row["distortion_baur_all"] = num(r.baur);
        row["econ"] = num(r.econ);
        row["off_centring"] = shape["off_centring"];
        row["measures"] = shape["measures"];
        out.push_back(std::move(row));
    }
    return JsonText(out);
}

// Reads the structure's text into a fresh model; false with the reader's message in sink.
bool Load(const PyStructure& s, Model& m, const std::string& bvparm, RecordingSink& sink) {
    SetDefaultSettings(m);
    m.BVParmPath = bvparm;
    for (const auto& [el, q] : s.oxidation) m.ReaderDefaultCharges.emplace_back(el, q);
    m.ReaderDefaultOccupancy = s.defaultOccupancy;
    return ReadCifText(m, s.text, s.path, sink);
}

std::shared_ptr<PyStructure> ReadText(std::string text, std::string path,
                                         std::vector<std::pair<std::string, double>> oxidation,
                                         bool defaultOccupancy) {
    auto s = std::make_shared<PyStructure>();
    s->text = std::move(text);
    s->path = std::move(path);
    s->oxidation = std::move(oxidation);
    s->defaultOccupancy = defaultOccupancy;
    RecordingSink sink;
    bool ok;
    {
        py::gil_scoped_release release;
        auto m = std::make_unique<Model>();
        ok = Load(*s, *m, "", sink);
        if (ok) {
            s->title = m->Title;
            s->source = m->SourcePath;
            s->cations = m->AClength;
            s->anions = m->AAlength;
            s->siteLines = cli::SitesLines(*m);
        }
    }
    if (!ok) throw py::value_error(LastOr(sink, 0, "The file could not be read."));
    s->warnings = sink.messages;
    return s;
}

std::shared_ptr<PyStructure> ReadPath(const std::string& path, std::vector<std::pair<std::string, double>> oxidation,
                                    bool defaultOccupancy) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        if (in) ss << in.rdbuf();
        if (!in || in.bad()) throw py::value_error(std::string(kMsgCannotOpen) + path + ".");
        bytes = ss.str();
    }
    return ReadText(std::move(bytes), path, std::move(oxidation), defaultOccupancy);
}

Options ParseOptions(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back("--");
    all.push_back("-");  // an input is required by the parser; calculations take theirs apart
    cli::ParseResult p = cli::ParseArgs(all);
    if (!p.error.empty()) throw py::value_error(p.error);
    return Options{p.options};
}

// Reads, calculates and keeps the texts of the view: the document, the table row, the reports.
// Runs without the interpreter lock; returns "" or the message that stopped it.
std::string Compute(Result& r) {
    auto model = std::make_unique<Model>();
    Model& m = *model;
    RecordingSink sink;
    if (!Load(*r.structure, m, r.options.bvparm, sink)) return LastOr(sink, 0, "The file could not be read.");
    std::size_t seen = 0;  // the reader's notices belong to the outcome too, as in the command line
    cli::FileOutcome outcome;
    std::string error = cli::CalculateRead(m, r.options, sink, seen, outcome);
    if (!error.empty()) return error;
    r.anionView = !m.ShowCations;
    r.reports.clear();
    for (bool detailed : {true, false}) {
        const ReportKind kind = MakeReportKind(false, r.anionView, detailed);
        std::string text;
        for (const auto& l : LoadResults(m, kind, sink)) text += l + "\n";
        r.reports[kind] = std::move(text);
    }
    if (r.options.geometry) {
        if (!RunPolyhedronGeometry(m, sink)) return LastOr(sink, seen, "The polyhedron geometry failed.");
        for (bool detailed : {true, false}) {
            const ReportKind kind = MakeReportKind(true, r.anionView, detailed);
            std::string text;
            for (const auto& l : LoadResults(m, kind, sink)) text += l + "\n";
            r.reports[kind] = std::move(text);
        }
    }
    r.geometry = r.options.geometry;
    for (; seen < sink.messages.size(); ++seen) outcome.warnings.push_back(sink.messages[seen]);
    r.warnings = outcome.warnings;
    for (const auto& w : outcome.warnings) outcome.row.message += (outcome.row.message.empty() ? "" : " | ") + w;
    outcome.row.ok = true;
    outcome.row.file = r.structure->path;
    r.row = TableRowJson(outcome.row);
    // The shapes are always part of a Python result (quarzel-cli gives them with --shapes).
    const std::vector<ShapeRow> shapes = ShapeRows(m);
    r.shapes = ShapeRowsJson(shapes);
    r.json = JsonText(StructureJson(m, r.geometry, &shapes));
    return "";
}

std::shared_ptr<Result> CalculateStructure(const std::shared_ptr<PyStructure>& s, const Options& opts) {
    auto r = std::make_shared<Result>();
    r->structure = s;
    r->options = opts.options;
    std::string error;
    {
        py::gil_scoped_release release;
        error = Compute(*r);
    }
    if (!error.empty()) throw std::runtime_error(error);
    return r;
}

// The polyhedron geometry on request: the calculation once more, with it.
void RunGeometry(Result& r) {
    if (r.geometry) return;
    Result again = r;
    again.options.geometry = true;
    std::string error;
    {
        py::gil_scoped_release release;
        error = Compute(again);
    }
    if (!error.empty()) throw std::runtime_error(error);
    r = std::move(again);
}

// Report kind 1..8 as text with LF line ends, each line ended: the lines of the report file.
std::string Report(Result& r, int number) {
    const std::optional<ReportKind> kind = ReportKindFromNumber(number);
    if (!kind) throw py::value_error("Report kind must be 1 to 8.");
    const bool kindAnion = IsAnionCentred(*kind);
    if (kindAnion != r.anionView)
        throw py::value_error("Report kind " + std::to_string(number) + " belongs to the " +
                              (kindAnion ? "anion" : "cation") + "-centred view; this result was calculated in the " +
                              (r.anionView ? "anion" : "cation") + "-centred view.");
    if (IsGeometryReport(*kind)) RunGeometry(r);
    return r.reports.at(*kind);
}

// One file as quarzel-cli runs it in a batch with --shapes: the --table row as JSON text (the
// CLI's JSON Lines form), the paths written and the shape rows as a JSON array (ShapeRowsJson).
// opts may name a --json file or an --out folder; the document written carries the shapes.
std::tuple<std::string, std::vector<std::string>, std::string> ProcessPath(const std::string& path,
                                                                          const Options& opts) {
    cli::FileOutcome r;
    {
        py::gil_scoped_release release;
        cli::InputFile f{path, ""};
        cli::CliOptions options = opts.options;
        // The shape rows are kept in the outcome when a shape table is asked for; the file
        // itself is written by the batch around the files, not here.
        if (options.shapesFile.empty()) options.shapesFile = "shapes.csv";
        try {
            r = cli::ProcessFile(f, options, ".");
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
    return {TableRowJson(r.row), r.written, ShapeRowsJson(r.shapes)};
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
    // Every calculation builds a model of about 85 MB. Served from the heap instead of fresh
    // mappings, a freed model's pages serve the next one without page faults, which otherwise
    // take three quarters of the time of a small structure (as quarzel-cli does in main()).
    // The process keeps up to 1 GB of freed heap for that instead of returning it at once.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mod.attr("__version__") = QUARZEL_VERSION;
    mod.attr("json_schema_version") = quarzel::kJsonSchemaVersion;

    py::class_<PyStructure, std::shared_ptr<PyStructure>>(mod, "Structure")
        .def_property_readonly("title", [](const PyStructure& s) { return s.title; })
        .def_property_readonly("source", [](const PyStructure& s) { return s.source; })
        .def_property_readonly("warnings", [](const PyStructure& s) { return s.warnings; })
        .def_property_readonly("cation_sites", [](const PyStructure& s) { return s.cations; })
        .def_property_readonly("anion_sites", [](const PyStructure& s) { return s.anions; })
        .def("site_lines", [](const PyStructure& s) { return s.siteLines; });

    py::class_<Options>(mod, "Options");

    py::class_<Result, std::shared_ptr<Result>>(mod, "Result")
        .def("json", [](const Result& r) { return r.json; })
        .def("report", &Report, py::arg("kind"))
        .def("table_row", [](const Result& r) { return r.row; })
        .def("shape_rows", [](const Result& r) { return r.shapes; })
        .def_property_readonly("warnings", [](const Result& r) { return r.warnings; })
        .def_property_readonly("view", [](const Result& r) { return r.anionView ? "anion" : "cation"; })
        .def_property_readonly("detailed", [](const Result& r) { return r.options.detailed; })
        .def_property_readonly("geometry", [](const Result& r) { return r.geometry; })
        .def("run_geometry", [](Result& r) { RunGeometry(r); });

    mod.def("read_file", &ReadPath, py::arg("path"), py::arg("oxidation"), py::arg("default_occupancy"));
    mod.def("read_text", [](std::string text, std::string name, std::vector<std::pair<std::string, double>> oxidation,
                            bool defaultOccupancy) {
        return ReadText(std::move(text), std::move(name), std::move(oxidation), defaultOccupancy);
    }, py::arg("text"), py::arg("name"), py::arg("oxidation"), py::arg("default_occupancy"));
    mod.def("parse_options", &ParseOptions, py::arg("args"),
            "Checks command-line options (without input files); ValueError with the message of the first fault.");
    mod.def("calculate", &CalculateStructure, py::arg("structure"), py::arg("options"));
    mod.def("process_path", &ProcessPath, py::arg("path"), py::arg("options"));
    mod.def("failed_row", &FailedRowJson, py::arg("path"), py::arg("message"));
    mod.def("collect_input_files", [](const std::vector<std::string>& inputs) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& f : cli::CollectInputFiles(inputs)) out.emplace_back(f.path, f.error);
        return out;
    });
    mod.def("table_columns", &cli::TableColumns);
    mod.def("analyse_shape", [](const quarzel::ShapePoint& centre, const std::vector<quarzel::ShapePoint>& ligands) {
        quarzel::PolyhedronShape p;
        {
            py::gil_scoped_release release;
            p = quarzel::AnalyseShape(centre, ligands);
        }
        return quarzel::JsonText(quarzel::ShapeJson(p));
    }, py::arg("centre"), py::arg("ligands"));
    mod.def("reference_shapes", [] {
        std::vector<std::tuple<std::string, std::string, std::vector<quarzel::ShapePoint>>> out;
        for (const auto& s : quarzel::ReferenceShapes()) out.emplace_back(s.code, s.name, s.vertices);
        return out;
    });
    mod.def("cif_title", [](const std::string& path) { return quarzel::CifTitle(path); });
}
