// quarzel._quarzel: the compiled part of the Python module. It reads structures, calculates them
// with the command line's options and hands out the command line's own JSON document, reports
// and table rows; the Python package (python/quarzel) builds the friendly interface on it.
//
// Every call into the core goes through its boundary: the pipeline steps (ReadStructure,
// SearchDistances, Calculate, Geometry) or RunStep for the other calls (reports, tables, shapes).
// A failure comes back as the step's Status and is raised with its message: ValueError for
// reading and options, RuntimeError for calculating (quarzel.ReadError, SettingsError and
// CalculationError in the package); whatever the core throws arrives as such a status
// ("Internal error: ..."), never as a C++ exception.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <malloc.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/file_job.hpp"
#include "cli/file_list.hpp"
#include "cli/options.hpp"
#include "cli/sites.hpp"
#include "cli/summary_table.hpp"
#include "geometry/pol_geometry.hpp"
#include "host/bv_table.hpp"
#include "geometry/shape_measure.hpp"
#include "input/cif_reader.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "model/status.hpp"
#include "pipeline/calculate.hpp"
#include "pipeline/step.hpp"
#include "report/json_export.hpp"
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

// A core call that is not one of the steps (a report, a table, the document), run at the core's
// boundary: whatever it throws becomes the status "Internal error: ...". f gets the step's sink
// and returns the value kept in out.
template <class T, class F>
Status Run(MessageSink& sink, T& out, F&& f) {
    return RunStep(sink, "", [&](MessageSink& to) {
        out = f(to);
        return true;
    });
}

// The same for a call made with the interpreter lock held and no messages to keep: its failure
// raises RuntimeError with the status's message.
template <class F>
auto Checked(F&& f) {
    std::invoke_result_t<F&, MessageSink&> out{};
    NullSink sink;
    if (Status s = Run(sink, out, f); !s) throw std::runtime_error(s.message());
    return out;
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

// A fresh model with the settings of a new reading: the defaults, the bond-valence file and the
// reader's options of the structure.
Status NewModel(const PyStructure& s, const std::string& bvparm, std::unique_ptr<Model>& out, MessageSink& sink) {
    return Run(sink, out, [&](MessageSink&) {
        auto m = std::make_unique<Model>();
        SetDefaultSettings(*m);
        m->BVParmPath = bvparm;
        for (const auto& [el, q] : s.oxidation) m->ReaderDefaultCharges.emplace_back(el, q);
        m->ReaderDefaultOccupancy = s.defaultOccupancy;
        return m;
    });
}

// Step 1 on the text kept with the structure: what ReadStructure does with a file's bytes, here
// with bytes that were read once (a file's, or a text given), so that every calculation reads
// the same structure.
Status ReadKept(const PyStructure& s, Model& m, MessageSink& sink) {
    return RunStep(sink, "The file could not be read.",
                   [&](MessageSink& to) { return ReadCifText(m, s.text, s.path, to); });
}

// What a structure tells about itself, from the model it was read into; the messages of the
// reading are its warnings.
Status Describe(PyStructure& s, const Model& m, RecordingSink& sink) {
    s.title = m.Title;
    s.source = m.SourcePath;
    s.cations = m.AClength;
    s.anions = m.AAlength;
    s.warnings = sink.messages;
    return Run(sink, s.siteLines, [&](MessageSink&) { return cli::SitesLines(m); });
}

// A structure read from bytes kept with it: fill puts the bytes into s.text (or refuses them),
// then they are read as a file's would be and described. The interpreter lock is released while
// the bytes are read and the structure is built.
template <class Fill>
std::shared_ptr<PyStructure> ReadKeptBytes(std::string path, std::vector<std::pair<std::string, double>> oxidation,
                                           bool defaultOccupancy, Fill&& fill) {
    auto s = std::make_shared<PyStructure>();
    s->path = std::move(path);
    s->oxidation = std::move(oxidation);
    s->defaultOccupancy = defaultOccupancy;
    Status status = Status::Ok();
    {
        py::gil_scoped_release release;
        RecordingSink sink;
        std::unique_ptr<Model> m;
        status = NewModel(*s, "", m, sink);
        if (status) status = fill(*s, sink);
        if (status) status = ReadKept(*s, *m, sink);
        if (status) status = Describe(*s, *m, sink);
    }
    if (!status) throw py::value_error(status.message());
    return s;
}

std::shared_ptr<PyStructure> ReadText(std::string text, std::string path,
                                      std::vector<std::pair<std::string, double>> oxidation,
                                      bool defaultOccupancy) {
    return ReadKeptBytes(std::move(path), std::move(oxidation), defaultOccupancy,
                         [&](PyStructure& s, MessageSink&) {
                             s.text = std::move(text);
                             return Status::Ok();
                         });
}

// A file's bytes, read once with the reader's checks (only a regular file: a FIFO would block, a
// device never end; not too large); they are kept for the calculations.
std::shared_ptr<PyStructure> ReadPath(const std::string& path, std::vector<std::pair<std::string, double>> oxidation,
                                      bool defaultOccupancy) {
    return ReadKeptBytes(path, std::move(oxidation), defaultOccupancy, [&](PyStructure& s, MessageSink& sink) {
        return RunStep(sink, "The file could not be read.",
                       [&](MessageSink& to) { return ReadCifFileBytes(path, s.text, to); });
    });
}

Options ParseOptions(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back("--");
    all.push_back("-");  // an input is required by the parser; calculations take theirs apart
    const cli::ParseResult p = Checked([&](MessageSink&) { return cli::ParseArgs(all); });
    if (!p.error.empty()) throw py::value_error(p.error);
    return Options{p.options};
}

// Step 2 as quarzel-cli runs it on a structure that has been read (cli::CalculateRead): the
// thresholds the options ask for (SearchDistances), the settings, the bond-valence table and
// Calculate. Its refusal is the status, with the message of the step that refused.
Status CalculateView(Model& m, const cli::CliOptions& o, RecordingSink& sink, std::size_t& seen,
                     cli::FileOutcome& outcome) {
    std::string error;
    Status s = RunStep(sink, "The calculation failed.", [&](MessageSink&) {
        error = cli::CalculateRead(m, o, sink, seen, outcome);
        return true;
    });
    if (s && !error.empty()) s = Status::Error(error);
    return s;
}

// The texts of the detailed and the summary report of the view, plain or geometry, each line
// ended with LF (the lines of the report file).
Status AddReports(const Model& m, bool geometry, MessageSink& sink, Result& r) {
    for (bool detailed : {true, false}) {
        const ReportKind kind = MakeReportKind(geometry, r.anionView, detailed);
        std::string text;
        Status s = Run(sink, text, [&](MessageSink& to) {
            std::string joined;
            for (const auto& l : LoadResults(m, kind, to)) joined += l + "\n";
            return joined;
        });
        if (!s) return s;
        r.reports[kind] = std::move(text);
    }
    return Status::Ok();
}

// Reads, calculates and keeps the texts of the view: the document, the table row, the reports.
// Runs without the interpreter lock; the status of the step that stopped it.
Status Compute(Result& r) {
    RecordingSink sink;
    std::unique_ptr<Model> model;
    if (Status s = NewModel(*r.structure, r.options.bvparm, model, sink); !s) return s;
    Model& m = *model;
    if (Status s = ReadKept(*r.structure, m, sink); !s) return s;
    std::size_t seen = 0;  // the reader's notices belong to the outcome too, as in the command line
    cli::FileOutcome outcome;
    if (Status s = CalculateView(m, r.options, sink, seen, outcome); !s) return s;
    r.anionView = !m.ShowCations;
    r.reports.clear();
    if (Status s = AddReports(m, false, sink, r); !s) return s;
    if (r.options.geometry) {
        if (Status s = Geometry(m, sink); !s) return s;
        if (Status s = AddReports(m, true, sink, r); !s) return s;
    }
    r.geometry = r.options.geometry;
    // The shapes are always part of a Python result (quarzel-cli gives them with --shapes).
    std::vector<ShapeRow> shapes;
    if (Status s = Run(sink, shapes, [&](MessageSink&) { return ShapeRows(m); }); !s) return s;
    if (Status s = Run(sink, r.json, [&](MessageSink&) { return JsonText(StructureJson(m, r.geometry, &shapes)); });
        !s)
        return s;
    for (; seen < sink.messages.size(); ++seen) outcome.warnings.push_back(sink.messages[seen]);
    r.warnings = outcome.warnings;
    for (const auto& w : outcome.warnings) outcome.row.message += (outcome.row.message.empty() ? "" : " | ") + w;
    outcome.row.ok = true;
    outcome.row.file = r.structure->path;
    if (Status s = Run(sink, r.row, [&](MessageSink&) { return TableRowJson(outcome.row); }); !s) return s;
    return Run(sink, r.shapes, [&](MessageSink&) { return ShapeRowsJson(shapes); });
}

// Computes r with the interpreter lock released; a failure raises RuntimeError with its message.
void ComputeOrRaise(Result& r) {
    Status s = Status::Ok();
    {
        py::gil_scoped_release release;
        s = Compute(r);
    }
    if (!s) throw std::runtime_error(s.message());
}

std::shared_ptr<Result> CalculateStructure(const std::shared_ptr<PyStructure>& s, const Options& opts) {
    auto r = std::make_shared<Result>();
    r->structure = s;
    r->options = opts.options;
    ComputeOrRaise(*r);
    return r;
}

// The polyhedron geometry on request: the calculation once more, with it.
void RunGeometry(Result& r) {
    if (r.geometry) return;
    Result again = r;
    again.options.geometry = true;
    ComputeOrRaise(again);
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

// The row of a file that failed with message, as JSON text.
std::string FailedRow(const std::string& path, const std::string& message) {
    cli::TableRow row;
    row.file = path;
    row.ok = false;
    row.message = message;
    return TableRowJson(row);
}

// One file as quarzel-cli runs it in a batch with --shapes: the --table row as JSON text (the
// CLI's JSON Lines form), the paths written and the shape rows as a JSON array (ShapeRowsJson).
// opts may name a --json file or an --out folder; the document written carries the shapes.
// A failure of the file is its row's message; so is whatever the core throws ("Internal
// error: ...", the file's row then names no file written).
std::tuple<std::string, std::vector<std::string>, std::string> ProcessPath(const std::string& path,
                                                                          const Options& opts) {
    std::tuple<std::string, std::vector<std::string>, std::string> out;
    Status s = Status::Ok();
    {
        py::gil_scoped_release release;
        cli::CliOptions options = opts.options;
        // The shape rows are kept in the outcome when a shape table is asked for; the file
        // itself is written by the batch around the files, not here.
        if (options.shapesFile.empty()) options.shapesFile = "shapes.csv";
        NullSink sink;
        s = Run(sink, out, [&](MessageSink&) {
            cli::FileOutcome r = cli::ProcessFile(cli::InputFile{path, ""}, options, ".");
            r.row.file = path;
            r.row.ok = r.ok;
            if (!r.ok && r.row.message.empty()) r.row.message = r.error;
            if (r.row.bvSource.empty()) r.row.bvSource = r.bvSource;
            return std::tuple{TableRowJson(r.row), r.written, ShapeRowsJson(r.shapes)};
        });
        if (!s) {
            const std::string message = s.message();
            s = Run(sink, out, [&](MessageSink&) {
                return std::tuple{FailedRow(path, message), std::vector<std::string>{}, std::string("[]\n")};
            });
        }
    }
    if (!s) throw std::runtime_error(s.message());
    return out;
}

}  // namespace

}  // namespace quarzel::python

PYBIND11_MODULE(_quarzel, mod) {
    using namespace quarzel::python;
    namespace cli = quarzel::cli;
    mod.doc() = "Compiled core of the quarzel package (use the quarzel package instead).";
    // Every calculation builds a fresh model, its records sized to the structure (large for a
    // large cell). Served from the heap instead of fresh mappings, a freed model's pages serve
    // the next one without page faults (as quarzel-cli does in main()). The process keeps up to
    // 1 GB of freed heap for that instead of returning it at once.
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
    mod.def("bvparm_problem", [](const std::string& path) {
        return Checked([&](quarzel::MessageSink&) { return quarzel::BVParmFileProblem(path, quarzel::EscapeControlChars(path)); });
    }, py::arg("path"), "What is wrong with a named bond-valence parameter file, as the command line says it; '' when nothing.");
    mod.def("calculate", &CalculateStructure, py::arg("structure"), py::arg("options"));
    mod.def("process_path", &ProcessPath, py::arg("path"), py::arg("options"));
    mod.def("failed_row", [](const std::string& path, const std::string& message) {
        return Checked([&](quarzel::MessageSink&) { return FailedRow(path, message); });
    }, py::arg("path"), py::arg("message"));
    mod.def("collect_input_files", [](const std::vector<std::string>& inputs) {
        return Checked([&](quarzel::MessageSink&) {
            std::vector<std::pair<std::string, std::string>> out;
            for (auto& f : cli::CollectInputFiles(inputs)) out.emplace_back(f.path, f.error);
            return out;
        });
    });
    mod.def("table_columns", [] { return Checked([](quarzel::MessageSink&) { return cli::TableColumns(); }); });
    mod.def("analyse_shape", [](const quarzel::ShapePoint& centre, const std::vector<quarzel::ShapePoint>& ligands) {
        std::string json;
        quarzel::Status s = quarzel::Status::Ok();
        {
            py::gil_scoped_release release;
            quarzel::NullSink sink;
            s = Run(sink, json, [&](quarzel::MessageSink&) {
                return quarzel::JsonText(quarzel::ShapeJson(quarzel::AnalyseShape(centre, ligands)));
            });
        }
        if (!s) throw std::runtime_error(s.message());
        return json;
    }, py::arg("centre"), py::arg("ligands"));
    mod.def("reference_shapes", [] {
        return Checked([](quarzel::MessageSink&) {
            std::vector<std::tuple<std::string, std::string, std::vector<quarzel::ShapePoint>>> out;
            for (const auto& s : quarzel::ReferenceShapes()) out.emplace_back(s.code, s.name, s.vertices);
            return out;
        });
    });
    mod.def("cif_title", [](const std::string& path) {
        return Checked([&](quarzel::MessageSink&) { return quarzel::CifTitle(path); });
    });
}
