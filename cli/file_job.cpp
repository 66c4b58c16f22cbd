// One input file from reading to reports: the work a batch thread does, on a Model of its own.
#include "cli/file_job.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "cli/sites.hpp"
#include "cli/text_files.hpp"
#include "input/cif_reader.hpp"
#include "model/message_sink.hpp"

#include "report/json_export.hpp"
#include "charge/bv_default_table.hpp"
#include "host/bv_table.hpp"
#include "coordination/distance_search.hpp"
#include "host/run.hpp"
#include "model/settings_validation.hpp"
#include "pipeline/step.hpp"
#include "model/text_helpers.hpp"
#include "report/csv_export.hpp"
#include "report/pol_csv.hpp"
#include "report/report_file.hpp"
#include "report/results.hpp"
#include "report/shape_table.hpp"

namespace quarzel::cli {

namespace fs = std::filesystem;

// The geometry flag picks the report family; the anion view and the detail level come from the
// options.
ReportKind ReportKindFor(const CliOptions& o, bool geometry) {
    return MakeReportKind(geometry, o.anionView, o.detailed);
}

namespace {

// Messages of the sink from index `from` on, as warnings of the outcome.
void TakeWarnings(const RecordingSink& sink, std::size_t& from, FileOutcome& r) {
    // Copies the messages from index from to the end and leaves from at the end, so a shared
    // counter hands each message over once: from 2 with 5 messages copies 2, 3 and 4 and leaves 5.
    for (; from < sink.messages.size(); ++from) r.warnings.push_back(sink.messages[from]);
}

// Writes lines to path at the core's boundary: the failure's message comes back in the status.
Status WriteFile(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
    return RunStep(sink, "Cannot write " + path + ".",
                   [&](MessageSink& to) { return WriteTextLines(path, lines, to); });
}

}  // namespace

namespace {

// Fills the bond-type table of the file (longest bond of each species pair within the maximum
// radius, as the settings dialog offers it) and applies the --bond-type lengths to it.
Status PrepareBondTypes(Model& m, const CliOptions& o, SettingsEntries& e, RecordingSink& sink,
                        std::vector<std::string>& notes) {
    // The distance search runs under the global threshold (ThresOption 0); e itself keeps option 1
    // for the final ApplySettings in CalculateRead.
    SettingsEntries global = e;
    global.ThresOption = 0;
    ApplySettings(m, global);
    if (Status s = SearchDistances(m, sink); !s) return s;
    GetMaxBondLengths(m);
    // Rows of MaxBondLengths count from 1 to BondTypesNr; columns 1, 2 and 3 become cation, anion
    // and length, the same order as the rows added below.
    e.BondTypes.clear();
    for (int i = 1; i <= m.BondTypesNr; ++i)
        e.BondTypes.push_back({m.MaxBondLengths[i][1], m.MaxBondLengths[i][2], m.MaxBondLengths[i][3]});
    // Every row matching a --bond-type pair takes its length, so a later option for the same pair
    // overrides an earlier one.
    for (const BondTypeOption& bt : o.bondTypes) {
        bool found = false;
        for (auto& row : e.BondTypes)
            if (row.cation == bt.cation && row.anion == bt.anion) {
                row.length = bt.length;
                found = true;
            }
        if (!found) {
            // Not among the bonds found within the maximum radius: a row of its own, as
            // SetBondTypeThreshold adds one, and a note in case the species key is mistyped.
            e.BondTypes.push_back({bt.cation, bt.anion, bt.length});
            notes.push_back("Bond type " + BondTypeCaption(bt.cation, bt.anion) +
                            " has no bond within the maximum coordination radius; added.");
        }
    }
    return Status::Ok();
}

// Per-centre thresholds as the manual coordination sets them: every centre's limit becomes the
// distance of its chosen last ligand (by default its farthest ligand within the maximum radius).
Status PreparePerCentre(Model& m, const CliOptions& o, SettingsEntries& e, RecordingSink& sink,
                        std::vector<std::string>& notes) {
    // All limits are switched off for the search so that each centre's Dist holds the ligands the
    // per-centre limit is chosen from.
    SettingsEntries global = e;
    global.ThresOption = 0;
    global.NearestLimit = global.ExZeroW = false;
    ApplySettings(m, global);
    if (Status s = SearchDistances(m, sink); !s) return s;
    // Marks which --coordination entries matched some centre, for the note on the unused ones.
    std::vector<bool> used(o.coordination.size(), false);
    for (int side = 1; side <= 2; ++side) {
        // Both sides' atoms are indexed from 1; each centre's distances are sorted ascending so
        // that d[n - 1] is the n-th nearest.
        for (int i = 1; i <= m.Length(side); ++i) {
            TAtoms& r = m.Side(side)[static_cast<std::size_t>(i)];
            std::vector<double> d;
            for (int k = 1; k <= r.Coor; ++k) d.push_back(r.Dist[k]);
            std::sort(d.begin(), d.end());
            int n = static_cast<int>(d.size());
            // By default n keeps every ligand; each matching entry with a possible count replaces
            // it, so of two entries for one label the later wins. Six ligands and count 4 give the
            // fourth shortest distance as the limit; count 8 keeps all six and adds a note.
            for (std::size_t c = 0; c < o.coordination.size(); ++c) {
                if (o.coordination[c].label != r.Atomlabel) continue;
                used[c] = true;
                if (o.coordination[c].count > r.Coor)
                    notes.push_back(r.Atomlabel + " has " + std::to_string(r.Coor) + " ligands within the maximum radius; " +
                                    "coordination " + std::to_string(o.coordination[c].count) + " is not possible, all are kept.");
                else
                    n = o.coordination[c].count;
            }
            // With no ligands, or a count of 0, n is 0 and Nearest keeps its value.
            if (n > 0) r.Nearest = d[static_cast<std::size_t>(n - 1)];
        }
    }
    for (std::size_t c = 0; c < o.coordination.size(); ++c)
        if (!used[c]) notes.push_back("No centre labelled " + o.coordination[c].label + "; --coordination " +
                                      o.coordination[c].label + " is not used.");
    // The final ApplySettings in CalculateRead then runs with both off as well.
    e.NearestLimit = e.ExZeroW = false;
    return Status::Ok();
}

void FillOxidation(const Model& m, TableRow& row) {
    // Cleared first, so the call from FillTableRow replaces the states taken after reading instead
    // of appending to them.
    row.oxidation.clear();
    for (const Model::SiteOxidation& o : m.OxidationStates)
        row.oxidation.push_back({o.label, o.element, o.state, OxidationSourceText(o.source)});
}

std::string ReportPath(const Model& m, const CliOptions& o, ReportKind kind) {
    // With an output folder the report is Title plus the kind's suffix in that folder; otherwise
    // AutosavePath decides.
    std::string name = m.Title + ReportSuffix(kind);
    if (!o.outDir.empty()) return (fs::path(o.outDir) / name).string();
    return AutosavePath(m, kind);
}

}  // namespace

void FillTableRow(const Model& m, FileOutcome& r) {
    const int ca = m.ShowCations ? 1 : 2;
    r.bvSource = m.BVParmSource;
    TableRow& row = r.row;
    row.formula = ElimEndBlanks(m.StructureFormula);
    row.sites = m.AClength + m.AAlength;
    row.iterations = m.iterations;
    // Cation-centred: cations carry QX, anions QA; anion-centred the other way round.
    row.mapdCations = ca == 1 ? m.DevQXCC : m.DevQXAC;
    row.mapdAnions = ca == 1 ? m.DevQACC : m.DevQAAC;
    // Without BVS the BVS deviations and the GII stay empty optionals.
    if (!m.NoBVS) {
        row.mapdBVSCations = m.devBVSC;
        row.mapdBVSAnions = m.devBVSA;
        row.gii = m.GII;
    }
    row.chargeError = m.EV;
    row.bvSource = m.BVParmSource;
    FillOxidation(m, row);
}

// Thresholds are prepared on the model first, then warnings and notes are taken, the full settings
// applied, the view flags set and the calculation run; only a successful calculation fills the
// table row.
std::string CalculateRead(Model& m, const CliOptions& o, RecordingSink& sink, std::size_t& seen, FileOutcome& r,
                          BVParmTableCache* tables) {
    SettingsEntries e = o.settings;
    std::vector<std::string> notes;
    // ThresOption 1 prepares the bond-type table, 2 the per-centre limits; any other value needs
    // no preparation.
    if (e.ThresOption == 1)
        if (Status s = PrepareBondTypes(m, o, e, sink, notes); !s) return s.message();
    if (e.ThresOption == 2)
        if (Status s = PreparePerCentre(m, o, e, sink, notes); !s) return s.message();
    TakeWarnings(sink, seen, r);
    for (auto& n : notes) r.warnings.push_back(n);
    if (std::string msg = ApplySettings(m, e); !msg.empty()) return msg;
    m.ShowCations = !o.anionView;
    m.DetailedResults = o.detailed;
    // Zero-weight omission is asked for only when ExZeroW, as the applied settings left it, is
    // off.
    m.Omit = o.omitZeroWeight && !m.ExZeroW;
    m.AutoSave = false;
    // With a cache the empty placeholder is never used; without one the table is read for this
    // model alone. loaded lives until Calculate returns, so the reference passed to it stays
    // valid.
    const BVParmTable loaded = tables ? BVParmTable{} : LoadBVParmTable(m);
    if (Status s = Calculate(m, tables ? tables->For(m) : loaded, sink); !s) return s.message();
    FillTableRow(m, r);
    return "";
}

void MarkComplete(std::vector<InputFile>& files, const CliOptions& o) {
    // The charge report always counts; with --geometry the geometry report must exist as well.
    std::vector<ReportKind> kinds = {ReportKindFor(o, false)};
    if (o.geometry) kinds.push_back(ReportKindFor(o, true));
    for (InputFile& f : files) {
        if (!f.error.empty()) continue;
        bool complete = true;
        for (ReportKind kind : kinds) {
            std::error_code ec;
            // Report names come from outDir and the title CifTitle derives from the path, without
            // reading the file; ec is checked last because file_size reports failure through it,
            // and a missing report or one of 3 bytes or fewer makes the file incomplete.
            const fs::path report = fs::path(o.outDir) / (CifTitle(f.path) + ReportSuffix(kind));
            // More than the byte-order mark: a report has at least its title lines.
            if (!fs::is_regular_file(report, ec) || fs::file_size(report, ec) <= 3 || ec) complete = false;
        }
        // skip becomes true only when every report kind passed, and false otherwise.
        f.skip = complete;
    }
}

FileOutcome ProcessFile(const InputFile& f, const CliOptions& o, const std::string& decimalSeparator,
                        BVParmTableCache* tables) {
    FileOutcome r;
    r.path = f.path;
    r.row.file = f.path;
    // Every failure goes through fail: it marks the outcome and its table row failed with the same
    // message and returns a copy that keeps the warnings taken so far.
    auto fail = [&r](const std::string& msg) {
        r.ok = false;
        r.error = msg;
        r.row.ok = false;
        r.row.message = msg;
        return r;
    };
    auto model = std::make_unique<Model>();
    Model& m = *model;
    SetDefaultSettings(m);
    m.BVParmPath = o.bvparm;
    for (const auto& ox : o.oxidation) m.ReaderDefaultCharges.emplace_back(ox.element, ox.charge);
    m.ReaderDefaultOccupancy = o.defaultOccupancy;
    if (o.oxidationAuto) {
        // The states are assigned with the table the calculation will use.
        m.ReaderAutoOxidation = true;
        // OutPath is set to the input's folder, with a trailing slash, before the table is loaded;
        // only a table loaded without error from a source other than the built-in one is handed to
        // the reader as lines.
        m.OutPath = fs::path(f.path).parent_path().string();
        if (!m.OutPath.empty()) m.OutPath += "/";
        BVParmTable table = LoadBVParmTable(m);
        if (table.error.empty() && table.source != kBuiltInBVSource)
            m.ReaderBVLines = std::make_shared<const std::vector<std::string>>(std::move(table.lines));
    }
    RecordingSink sink;
    std::size_t seen = 0;
    ReaderLimits limits;
    limits.maxFileBytes = o.maxFileMb * 1024 * 1024;
    limits.maxLoopRows = o.maxRows;
    if (Status s = ReadStructure(m, f.path, sink, limits); !s) return fail(s.message());
    TakeWarnings(sink, seen, r);
    FillOxidation(m, r.row);
    // With --sites the run stops after reading: the sites listing is the report, and nothing is
    // calculated or written.
    if (o.sites) {
        r.report = JoinLf(SitesLines(m));
        r.ok = r.row.ok = true;
        return r;
    }

    if (std::string msg = CalculateRead(m, o, sink, seen, r, tables); !msg.empty()) return fail(msg);
    const int ca = m.ShowCations ? 1 : 2;
    const ReportKind kind = ReportKindFor(o, false);
    ReportLines report = LoadResults(m, kind, sink);
    TakeWarnings(sink, seen, r);
    const bool saving = o.save || !o.outDir.empty();
    if (saving) {
        std::string path = ReportPath(m, o, kind);
        if (Status s = WriteFile(path, report, sink); !s) return fail(s.message());
        r.written.push_back(path);
    }
    // shown is the text for stdout: the charge report, replaced by the geometry report under
    // --geometry, while both are saved.
    ReportLines shown = std::move(report);
    if (o.geometry) {
        // If the geometry fails, the charge report already computed is still kept as the stdout
        // text.
        if (Status s = Geometry(m, sink); !s) {
            r.report = JoinLf(shown);
            return fail(s.message());
        }
        const ReportKind gkind = ReportKindFor(o, true);
        shown = LoadResults(m, gkind, sink);
        TakeWarnings(sink, seen, r);
        if (saving) {
            std::string path = ReportPath(m, o, gkind);
            if (Status s = WriteFile(path, shown, sink); !s) return fail(s.message());
            r.written.push_back(path);
        }
    }
    r.report = JoinLf(shown);
    // Shape rows are built only when a shapes file is asked for, and only then are they handed to
    // the JSON export.
    if (!o.shapesFile.empty()) r.shapes = ShapeRows(m);
    if (!o.csvFile.empty()) {
        // Under --geometry the geometry table replaces the plain one; the decimal separator is
        // passed on to choose the field separator.
        std::vector<std::string> rows = o.geometry ? BuildPolGeomCSV(m, ca, decimalSeparator)
                                                   : BuildCSV(m, ca, decimalSeparator);
        if (Status s = WriteFile(o.csvFile, rows, sink); !s) return fail(s.message());
        r.written.push_back(o.csvFile);
    }
    if (!o.jsonFile.empty()) {
        std::string msg = WriteFileAtomically(o.jsonFile, JsonText(StructureJson(m, o.geometry, o.shapesFile.empty() ? nullptr : &r.shapes)));
        if (!msg.empty()) return fail(msg);
        r.written.push_back(o.jsonFile);
    }
    // Collects the messages raised since the last take by the shape, CSV and JSON steps.
    TakeWarnings(sink, seen, r);
    r.ok = true;
    r.row.ok = true;
    // The row's message joins the warnings with " | ": warnings A and B give "A | B".
    for (const auto& w : r.warnings) r.row.message += (r.row.message.empty() ? "" : " | ") + w;
    return r;
}


}  // namespace quarzel::cli
