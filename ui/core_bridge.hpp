// The one place where the window calls the core library: reading, calculating, reports, files.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "model/settings_validation.hpp"
#include "model/status.hpp"
#include "report/results.hpp"

namespace quarzel::ui {

// Every call into the core runs at the core's boundary (pipeline/step.hpp) and returns its
// Status: on failure the message the user must see. Every message of the call, the failure's
// last, has also gone to sink.

// Reads a CIF file into m; on failure m is unchanged.
Status OpenStructure(Model& m, const std::string& path, MessageSink& sink);

// The reader's refusals of a file without occupancies or without oxidation states.
bool IsIncompleteFileMessage(const std::string& message);

// Reads the file with a missing occupancy taken as 1 and the missing oxidation states assigned
// from bond valences (with the bond-valence table the calculation will use), for this file only.
Status OpenIncompleteStructure(Model& m, const std::string& path, MessageSink& sink);

// The shown copy of the site table: columns 0..8 of rows 1..n (element 0 is row 1).
Status ShownSiteRows(const Model& m, std::vector<std::array<std::string, 9>>& rows, MessageSink& sink);

// The whole calculation in the direction of m.ShowCations with the bond-valence table found
// for m; fails when the distance search or the table failed (m is then not calculated).
Status RunCalculation(Model& m, MessageSink& sink);

// Polyhedron geometry of the current direction on the last calculation; fails when the face
// search overflowed.
Status RunGeometry(Model& m, MessageSink& sink);

// Distance search and, once per file, the bond-type table, as the settings dialog needs them.
Status PrepareSettings(Model& m, MessageSink& sink);

// Second coordination sphere of the centres of side ca (for the manual coordination dialog).
Status SecondSphere(Model& m, int ca, MessageSink& sink);

// Report of the kind as lines (empty on failure).
Status BuildReport(Model& m, ReportKind kind, std::vector<std::string>& lines, MessageSink& sink);

// Items of the section list of a kind, and the autosave file of a kind.
std::vector<std::string> SectionList(ReportKind kind);
std::string AutosaveFile(const Model& m, ReportKind kind);

// Writes lines as UTF-8 with byte-order mark and CR LF; the failure names the file.
Status WriteLines(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink);

// CSV form of a summary report; decimalSeparator is the user's. The failure names the file.
Status WriteCsv(Model& m, ReportKind kind, const std::string& path, const std::string& decimalSeparator,
                MessageSink& sink);

// The checks of the settings dialog's OK (the command line's, in the same order): the first
// failed check's message. ApplyEntries writes valid entries into m's settings, as OK does.
Status CheckSettings(const SettingsEntries& e, MessageSink& sink);
Status ApplyEntries(Model& m, const SettingsEntries& e, MessageSink& sink);

// Any other work on the core from the window (polyhedron pictures, shape rows), at the same
// boundary: work returns false after a message to its sink, or throws.
Status RunGuarded(MessageSink& sink, const char* fallback, const std::function<bool(MessageSink&)>& work);

// Number texts: pattern such as "0.0000", full precision, and strict "." reading.
std::string FormatNumber(const std::string& pattern, double v);
std::string FullPrecision(double v);
bool ReadNumber(const std::string& text, double& v);

// The bond-valence parameter table the next calculation of m will read (a path or the built-in
// table's name), found as the calculation finds it; the failure's message (sent to no sink: the
// window shows it in its status line) says why a named file is missing or unreadable.
Status BVParmSourceToUse(const Model& m, std::string& source);

// True for the distance search's "Maximum coordination radius too low for X." message.
bool IsRadiusTooLowMessage(const std::string& text);

}  // namespace quarzel::ui
