// CSV export of the charge-distribution summary for spreadsheets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Field separator for the user's decimal separator: "," when it is ".", else ";" (so that a
// spreadsheet that reads "," as decimal comma still splits the fields). Numbers in the table
// always use ".". The caller finds the decimal separator: the command line from localeconv() of
// the user's environment locale, the GUI from QLocale.
std::string CsvSeparator(std::string_view decimalSeparator);

// A text field (a label, a file name) as it may stand in a CSV file: unchanged when harmless;
// quoted (quotes doubled) when it holds the separator, a quote or a line break; with a leading
// "'" and quoted when a spreadsheet would take it for a formula (it starts with "=", "+", "-",
// "@", a tab or a CR).
std::string CsvText(const std::string& text, const std::string& sep);

// s repeated n times (runs of empty CSV fields).
std::string CsvRepeat(const std::string& s, int n);

// The rows that state the coordination thresholds, shared by both CSV tables; perCentreRow is
// the row written for per-centre thresholds.
void AppendCsvThresholdRows(const Model& m, const std::string& s, const std::string& perCentreRow,
                            std::vector<std::string>& t);

// Decimal separator of a named locale ("" = the user's environment locale, as set by LANG /
// LC_NUMERIC / LC_ALL), read without changing the program's global locale; "." when the locale
// is unknown. For front ends without a toolkit locale (the command line).
std::string LocaleDecimalSeparator(const std::string& localeName = "");

// Rows of the charge-distribution summary table; ca = 1 cation-centred, any other anion-centred.
std::vector<std::string> BuildCSV(const Model& m, int ca, std::string_view decimalSeparator);

// Writes that table to FN (UTF-8 with a byte-order mark, CR LF, replacing an existing file).
// Returns false after a message naming the file when it cannot be written.
bool SaveCSV(const Model& m, int ca, const std::string& FN, std::string_view decimalSeparator, MessageSink& sink);

}  // namespace quarzel
