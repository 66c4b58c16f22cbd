// The one place where the window calls the core library: reading, calculating, reports, files.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel::ui {

// Reads a CIF file into m. On failure the message has gone to sink, m is unchanged, false.
bool OpenStructure(Model& m, const std::string& path, MessageSink& sink);

// The shown copy of the site table: columns 0..8 of rows 1..n (element 0 is row 1).
std::vector<std::array<std::string, 9>> ShownSiteRows(const Model& m);

// The whole calculation in the direction of m.ShowCations; false when the distance search failed.
bool RunCalculation(Model& m, MessageSink& sink);

// Polyhedron geometry of the current direction on the last calculation; false when the face
// search overflowed (its message has gone to sink).
bool RunGeometry(Model& m, MessageSink& sink);

// Distance search and, once per file, the bond-type table, as the settings dialog needs them.
void PrepareSettings(Model& m, MessageSink& sink);

// Second coordination sphere of the centres of side ca (for the manual coordination dialog).
void SecondSphere(Model& m, int ca, MessageSink& sink);

// Report of kind 1..8 as lines.
std::vector<std::string> BuildReport(Model& m, int kind, MessageSink& sink);

// Items of the section list of kind 1..8, and the autosave file of a kind.
std::vector<std::string> SectionList(int kind);
std::string AutosaveFile(const Model& m, int kind);

// Writes lines as UTF-8 with byte-order mark and CR LF; false after a message naming the file.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink);

// CSV form of the summary report of kind 2, 4, 6 or 8; decimalSeparator is the user's.
// False after a message naming the file.
bool WriteCsv(Model& m, int kind, const std::string& path, const std::string& decimalSeparator,
              MessageSink& sink);

// Number texts: pattern such as "0.0000", full precision, and strict "." reading.
std::string FormatNumber(const std::string& pattern, double v);
std::string FullPrecision(double v);
bool ReadNumber(const std::string& text, double& v);

// The bond-valence parameter table the next calculation of m will read (a path or the built-in
// table's name), found as the calculation finds it; "" with the reason in problem when a named
// file is missing or unreadable.
std::string BVParmSourceToUse(const Model& m, std::string& problem);

// True for the distance search's "Maximum coordination radius too low for X." message.
bool IsRadiusTooLowMessage(const std::string& text);

}  // namespace quarzel::ui
