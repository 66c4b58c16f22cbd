// Calls into the core library: the window computes nothing itself.
#include "ui/core_bridge.hpp"

#include <cmath>
#include <optional>

#include "coordination/distance_search.hpp"
#include "geometry/pol_geometry.hpp"
#include "geometry/second_sphere.hpp"
#include "host/bv_table.hpp"
#include "host/run.hpp"
#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "model/text_helpers.hpp"
#include "report/csv_export.hpp"
#include "report/pol_csv.hpp"
#include "report/report_file.hpp"
#include "report/results.hpp"

namespace quarzel::ui {

bool OpenStructure(Model& m, const std::string& path, MessageSink& sink) {
    return ReadStructure(m, path, sink).ok();
}

std::vector<std::array<std::string, 9>> ShownSiteRows(const Model& m) {
    return ShownSiteTable(m);
}

bool RunCalculation(Model& m, MessageSink& sink) {
    return Calculate(m, LoadBVParmTable(m), sink).ok();
}

bool RunGeometry(Model& m, MessageSink& sink) {
    return Geometry(m, sink).ok();
}

void PrepareSettings(Model& m, MessageSink& sink) {
    (void)SearchDistances(m, sink);  // a failure has been shown; the dialog opens all the same
    if (!m.GotMaxLengths) GetMaxBondLengths(m);
}

void SecondSphere(Model& m, int ca, MessageSink& sink) {
    quarzel::SecondSphere(m, ca, sink);
}

std::vector<std::string> BuildReport(Model& m, int kind, MessageSink& sink) {
    return LoadResults(m, kind, sink);
}

std::vector<std::string> SectionList(int kind) {
    return SectionItems(kind);
}

std::string AutosaveFile(const Model& m, int kind) {
    return AutosavePath(m, kind);
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
    return WriteTextLines(path, lines, sink);
}

bool WriteCsv(Model& m, int kind, const std::string& path, const std::string& decimalSeparator,
              MessageSink& sink) {
    const int ca = kind == 2 || kind == 6 ? 1 : 2;
    if (kind == 2 || kind == 4) return SaveCSV(m, ca, path, decimalSeparator, sink);
    return SavePolGeomCSV(m, ca, path, decimalSeparator, sink);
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

std::string BVParmSourceToUse(const Model& m, std::string& problem) {
    const BVParmTable table = LoadBVParmTable(m);
    if (table.error.empty()) return table.source;
    problem = table.error;
    return {};
}

bool IsRadiusTooLowMessage(const std::string& text) { return text.rfind(kRadiusTooLow, 0) == 0; }

}  // namespace quarzel::ui
