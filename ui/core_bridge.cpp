// Calls into the core library; parts of the core not yet built report themselves as missing.
#include "ui/core_bridge.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "model/main_calc.hpp"

#include "model/text_helpers.hpp"

namespace quarzel::ui {

namespace {

const char* const kMissing = "This part of the program is not available in this build.";

}  // namespace

bool HaveReader() { return false; }
bool HaveCalculation() { return false; }
bool HaveGeometry() { return false; }
bool HaveReports() { return false; }

bool OpenStructure(Model& m, const std::string& path, MessageSink& sink) {
    (void)m;
    (void)path;
    sink.Message(kMissing);
    return false;
}

std::vector<SiteRow> ShownSiteRows(const Model& m) {
    (void)m;
    return {};
}

bool RunCalculation(Model& m, MessageSink& sink) {
    (void)m;
    sink.Message(kMissing);
    return false;
}

bool RunGeometry(Model& m, int ca, MessageSink& sink) {
    (void)m;
    (void)ca;
    sink.Message(kMissing);
    return false;
}

void PrepareSettings(Model& m, MessageSink& sink) {
    (void)m;
    (void)sink;
}

void SecondSphere(Model& m, int ca, MessageSink& sink) {
    (void)m;
    (void)ca;
    (void)sink;
}

std::vector<std::string> BuildReport(Model& m, int kind, MessageSink& sink) {
    (void)m;
    (void)kind;
    (void)sink;
    return {};
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "Cannot write " + path;
        return false;
    }
    out << "\xEF\xBB\xBF";
    for (const auto& line : lines) out << line << "\r\n";
    out.close();
    if (!out) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

bool WriteCsv(Model& m, int kind, const std::string& path, char decimalSeparator,
              std::string& error) {
    (void)m;
    (void)kind;
    (void)decimalSeparator;
    error = std::string(kMissing) + " " + path;
    return false;
}

std::string FormatNumber(const std::string& pattern, double v) {
    return FF(pattern, v);
}

std::string FullPrecision(double v) {
    return xFloatToStr(v);
}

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
