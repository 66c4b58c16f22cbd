// Calls into the core library: the window computes nothing itself.
#include "ui/core_bridge.hpp"

#include <cmath>
#include <filesystem>
#include <optional>

#include "charge/bv_default_table.hpp"
#include "coordination/distance_search.hpp"
#include "geometry/second_sphere.hpp"
#include "host/bv_table.hpp"
#include "host/run.hpp"
#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "model/text_helpers.hpp"
#include "pipeline/step.hpp"
#include "report/csv_export.hpp"
#include "report/pol_csv.hpp"
#include "report/report_file.hpp"
#include "report/results.hpp"

namespace quarzel::ui {

// Forwards to RunStep. When work returns false or throws, the result is a failing Status; fallback
// is the message used when nothing more specific was sent.
Status RunGuarded(MessageSink& sink, const char* fallback, const std::function<bool(MessageSink&)>& work) {
    return RunStep(sink, fallback, work);
}

Status OpenStructure(Model& m, const std::string& path, MessageSink& sink) {
    return ReadStructure(m, path, sink);
}

bool IsIncompleteFileMessage(const std::string& message) {
    return message == kMsgOccupancyError || message == kMsgChargeError;
}

Status OpenIncompleteStructure(Model& m, const std::string& path, MessageSink& sink) {
    // The options hold for this reading only: the next file is read as it is again.
    const std::string outPath = m.OutPath;  // kept when the reading fails
    m.OutPath = std::filesystem::path(path).parent_path().string();
    // The output directory becomes the file's folder with a trailing slash, so "data/x.cif" gives
    // "data/". A bare file name has no parent and leaves OutPath empty rather than "/".
    if (!m.OutPath.empty()) m.OutPath += "/";
    // Loads the bond-valence table first. Only a table read from a file is handed to the reader;
    // the built-in table leaves ReaderBVLines unset. Oxidation states are then assigned from the
    // same table the calculation will read.
    Status s = RunStep(sink, "The bond-valence parameters could not be read.", [&](MessageSink&) {
        BVParmTable table = LoadBVParmTable(m);
        if (table.error.empty() && table.source != kBuiltInBVSource)
            m.ReaderBVLines = std::make_shared<const std::vector<std::string>>(std::move(table.lines));
        return true;
    });
    // The reader options are set only when the table step succeeded; otherwise the file is not
    // read at all.
    if (s) {
        m.ReaderDefaultOccupancy = true;
        m.ReaderAutoOxidation = true;
        s = ReadStructure(m, path, sink);
    }
    // Reset on success and on failure alike, so the next file is read strictly again.
    m.ReaderDefaultOccupancy = false;
    m.ReaderAutoOxidation = false;
    m.ReaderBVLines.reset();
    if (!s) m.OutPath = outPath;
    return s;
}

Status ShownSiteRows(const Model& m, std::vector<std::array<std::string, 9>>& rows, MessageSink& sink) {
    // Cleared first, so the caller sees no rows when the step fails.
    rows.clear();
    return RunStep(sink, "The site table could not be shown.", [&](MessageSink&) {
        rows = ShownSiteTable(m);
        return true;
    });
}

Status RunCalculation(Model& m, MessageSink& sink) {
    BVParmTable table;
    const Status loaded = RunStep(sink, "The bond-valence parameters could not be read.", [&](MessageSink&) {
        table = LoadBVParmTable(m);
        return true;
    });
    if (!loaded) {
        // A failed table load clears the flag, so the model does not count as calculated on stale
        // results.
        m.Calculated = false;
        return loaded;
    }
    return Calculate(m, table, sink);
}

Status RunGeometry(Model& m, MessageSink& sink) {
    return Geometry(m, sink);
}

Status PrepareSettings(Model& m, MessageSink& sink) {
    // A failed distance search returns at once. The bond-type table is built only while
    // GotMaxLengths is false, which gives one build per file.
    if (Status s = SearchDistances(m, sink); !s) return s;
    return RunStep(sink, "The bond-type table could not be built.", [&](MessageSink&) {
        if (!m.GotMaxLengths) GetMaxBondLengths(m);
        return true;
    });
}

Status SecondSphere(Model& m, int ca, MessageSink& sink) {
    return RunStep(sink, "The second coordination sphere could not be searched.", [&](MessageSink& s) {
        // The step's own sink s is passed on, so the core's messages are collected by RunStep.
        quarzel::SecondSphere(m, ca, s);
        return true;
    });
}

Status BuildReport(Model& m, ReportKind kind, std::vector<std::string>& lines, MessageSink& sink) {
    lines.clear();
    const Status s = RunStep(sink, "The report could not be built.", [&](MessageSink& to) {
        lines = LoadResults(m, kind, to);
        return true;
    });
    // Cleared again, so lines is empty whenever the step failed, however far LoadResults got.
    if (!s) lines.clear();
    return s;
}

Status CheckSettings(const SettingsEntries& e, MessageSink& sink) {
    return RunStep(sink, "The settings could not be checked.", [&](MessageSink& s) {
        // ValidateSettings returns "" when the entries are valid. Otherwise its message goes to
        // the sink, and false makes the step fail with that message.
        const std::string message = ValidateSettings(e);
        if (!message.empty()) s.Message(message);
        return message.empty();
    });
}

Status ApplyEntries(Model& m, const SettingsEntries& e, MessageSink& sink) {
    return RunStep(sink, "The settings could not be applied.", [&](MessageSink& s) {
        const std::string message = ApplySettings(m, e);
        if (!message.empty()) s.Message(message);
        return message.empty();
    });
}

std::vector<std::string> SectionList(ReportKind kind) {
    return SectionItems(kind);
}

std::string AutosaveFile(const Model& m, ReportKind kind) {
    return AutosavePath(m, kind);
}

Status WriteLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
    return RunStep(sink, "Cannot write " + path + ".",
                   [&](MessageSink& s) { return WriteTextLines(path, lines, s); });
}

Status WriteCsv(Model& m, ReportKind kind, const std::string& path, const std::string& decimalSeparator,
                MessageSink& sink) {
    // Anion-centred kinds report side 2; every other kind reports side 1.
    const int ca = IsAnionCentred(kind) ? 2 : 1;
    return RunStep(sink, "Cannot write " + path + ".", [&](MessageSink& s) {
        if (!IsGeometryReport(kind)) return SaveCSV(m, ca, path, decimalSeparator, s);
        return SavePolGeomCSV(m, ca, path, decimalSeparator, s);
    });
}

std::string FormatNumber(const std::string& pattern, double v) { return FF(pattern, v); }

std::string FullPrecision(double v) { return xFloatToStr(v); }

bool ReadNumber(const std::string& text, double& v) {
    // Whole text, "." as decimal point, no blanks or thousands separators.
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    const std::optional<double> parsed = ParseNumber(text);
    if (!parsed || !std::isfinite(*parsed)) return false;
    v = *parsed;
    return true;
}

Status BVParmSourceToUse(const Model& m, std::string& source) {
    source.clear();
    // A NullSink drops the step's messages, so the reason reaches the caller only through the
    // returned Status.
    NullSink quiet;
    return RunStep(quiet, "The bond-valence parameters could not be found.", [&](MessageSink& s) {
        BVParmTable table = LoadBVParmTable(m);
        if (!table.error.empty()) {
            s.Message(table.error);
            return false;
        }
        source = table.source;
        return true;
    });
}

// rfind from position 0 is a starts-with test: any text beginning with kRadiusTooLow matches,
// whatever follows it.
bool IsRadiusTooLowMessage(const std::string& text) { return text.rfind(kRadiusTooLow, 0) == 0; }

}  // namespace quarzel::ui
