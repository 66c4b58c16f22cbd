// The one place where the window calls the core library: reading, calculating, reports, files.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel::ui {

// Reads a CIF file into m (settings kept as the reader defines). Returns false after a message.
bool OpenStructure(Model& m, const std::string& path, MessageSink& sink);

// The shown copy of the site table: rows 1..n with columns 0..11 (row 0 of the result is unused).
std::vector<SiteRow> ShownSiteRows(const Model& m);

// The whole calculation in the direction of m.ShowCations; false when the distance search failed.
bool RunCalculation(Model& m, MessageSink& sink);

// Polyhedron geometry of side ca on the last calculation; false when the face search overflowed.
bool RunGeometry(Model& m, int ca, MessageSink& sink);

// Distance search and bond-type table, as the settings dialog needs them.
void PrepareSettings(Model& m, MessageSink& sink);

// Second coordination sphere of the centres of side ca (for the manual coordination dialog).
void SecondSphere(Model& m, int ca, MessageSink& sink);

// Report of kind 1..8 as lines.
std::vector<std::string> BuildReport(Model& m, int kind, MessageSink& sink);

// Writes lines as UTF-8 with byte-order mark and CR LF. On failure returns false and sets error.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines, std::string& error);

// CSV form of the summary report of kind 2, 4, 6 or 8. decimalSeparator is the user's.
bool WriteCsv(Model& m, int kind, const std::string& path, char decimalSeparator,
              std::string& error);

// Number texts: pattern such as "0.0000", full precision, and strict "." reading.
std::string FormatNumber(const std::string& pattern, double v);
std::string FullPrecision(double v);
bool ReadNumber(const std::string& text, double& v);

// Which parts of the core are present in this build (tests skip what is missing).
bool HaveReader();
bool HaveCalculation();
bool HaveGeometry();
bool HaveReports();

}  // namespace quarzel::ui
