// Calls into the core library; parts of the core not yet built report themselves as missing.
#include "ui/core_bridge.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "model/text_helpers.hpp"

#if __has_include("input/cif_reader.hpp")
#define QUARZEL_UI_READER 1
#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#endif
#if __has_include("model/main_calc.cpp")
#define QUARZEL_UI_CALC 1
#include "model/main_calc.hpp"
#endif
#if __has_include("coordination/distance_search.hpp")
#define QUARZEL_UI_DISTANCES 1
#include "coordination/distance_search.hpp"
#endif
#if __has_include("geometry/second_sphere.hpp")
#define QUARZEL_UI_SECOND_SPHERE 1
#include "geometry/second_sphere.hpp"
#endif
#if __has_include("geometry/pol_geometry.hpp")
#define QUARZEL_UI_GEOMETRY 1
#include "geometry/pol_geometry.hpp"
#endif
#if __has_include("report/results.hpp")
#define QUARZEL_UI_RESULTS 1
#include "report/results.hpp"
#endif
#if __has_include("report/report_file.hpp")
#define QUARZEL_UI_REPORT_FILE 1
#include "report/report_file.hpp"
#endif
#if __has_include("report/csv_export.hpp")
#define QUARZEL_UI_CSV 1
#include "report/csv_export.hpp"
#endif
#if __has_include("report/pol_csv.hpp")
#define QUARZEL_UI_POL_CSV 1
#include "report/pol_csv.hpp"
#endif

namespace quarzel::ui {

namespace {

[[maybe_unused]] const char* const kMissing = "This part of the program is not available in this build.";

}  // namespace

#ifdef QUARZEL_UI_READER
bool HaveReader() { return true; }
#else
bool HaveReader() { return false; }
#endif
#ifdef QUARZEL_UI_CALC
bool HaveCalculation() { return true; }
#else
bool HaveCalculation() { return false; }
#endif
#ifdef QUARZEL_UI_GEOMETRY
bool HaveGeometry() { return true; }
#else
bool HaveGeometry() { return false; }
#endif
#ifdef QUARZEL_UI_RESULTS
bool HaveReports() { return true; }
#else
bool HaveReports() { return false; }
#endif

bool OpenStructure(Model& m, const std::string& path, MessageSink& sink) {
#ifdef QUARZEL_UI_READER
    return ReadCifFile(m, path, sink);
#else
    (void)m;
    (void)path;
    sink.Message(kMissing);
    return false;
#endif
}

std::vector<std::array<std::string, 9>> ShownSiteRows(const Model& m) {
#ifdef QUARZEL_UI_READER
    return ShownSiteTable(m);
#else
    (void)m;
    return {};
#endif
}

bool RunCalculation(Model& m, MessageSink& sink) {
#ifdef QUARZEL_UI_CALC
    return Calculate(m, sink);
#else
    (void)m;
    sink.Message(kMissing);
    return false;
#endif
}

bool RunGeometry(Model& m, MessageSink& sink) {
#ifdef QUARZEL_UI_GEOMETRY
    return RunPolyhedronGeometry(m, sink);
#else
    (void)m;
    sink.Message(kMissing);
    return false;
#endif
}

void PrepareSettings(Model& m, MessageSink& sink) {
#ifdef QUARZEL_UI_DISTANCES
    InitializeRecords(m);
    GetDistances(m, sink);
    if (!m.GotMaxLengths) GetMaxBondLengths(m);
#else
    (void)m;
    (void)sink;
#endif
}

void SecondSphere(Model& m, int ca, MessageSink& sink) {
#ifdef QUARZEL_UI_SECOND_SPHERE
    quarzel::SecondSphere(m, ca, sink);
#else
    (void)m;
    (void)ca;
    (void)sink;
#endif
}

std::vector<std::string> BuildReport(Model& m, int kind, MessageSink& sink) {
#ifdef QUARZEL_UI_RESULTS
    return LoadResults(m, kind, sink);
#else
    (void)m;
    (void)kind;
    (void)sink;
    return {};
#endif
}

std::vector<std::string> SectionList(int kind) {
#ifdef QUARZEL_UI_RESULTS
    return SectionItems(kind);
#else
    (void)kind;
    return {};
#endif
}

std::string AutosaveFile(const Model& m, int kind) {
#ifdef QUARZEL_UI_RESULTS
    return AutosavePath(m, kind);
#else
    (void)kind;
    return m.OutPath + m.Title;
#endif
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
#ifdef QUARZEL_UI_REPORT_FILE
    return WriteTextLines(path, lines, sink);
#else
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << "\xEF\xBB\xBF";
        for (const auto& line : lines) out << line << "\r\n";
        out.close();
    }
    if (!out) {
        sink.Message("Cannot write " + path + ".");
        return false;
    }
    return true;
#endif
}

bool WriteCsv(Model& m, int kind, const std::string& path, const std::string& decimalSeparator,
              MessageSink& sink) {
    const int ca = kind == 2 || kind == 6 ? 1 : 2;
    if (kind == 2 || kind == 4) {
#ifdef QUARZEL_UI_CSV
        return SaveCSV(m, ca, path, decimalSeparator, sink);
#endif
    } else {
#ifdef QUARZEL_UI_POL_CSV
        return SavePolGeomCSV(m, ca, path, decimalSeparator, sink);
#endif
    }
    (void)m;
    (void)ca;
    (void)decimalSeparator;
    sink.Message(std::string(kMissing) + " " + path);
    return false;
}

std::string FormatNumber(const std::string& pattern, double v) { return FF(pattern, v); }

std::string FullPrecision(double v) { return xFloatToStr(v); }

bool ReadNumber(const std::string& text, double& v) {
    // Whole text, "." as decimal point, no blanks or thousands separators.
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, last, v);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(v);
}

}  // namespace quarzel::ui
