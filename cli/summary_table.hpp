// The --table summary across files: one row per input file, as CSV or JSON Lines.
#pragma once

#include <string>
#include <vector>

#include "cli/file_outcome.hpp"
#include "report/report_file.hpp"

namespace quarzel::cli {

// Column titles of the CSV form (the JSON Lines keys are given in docs/json-schema.md).
std::vector<std::string> TableColumns();

// CSV lines (no line ends), header first. sep is "," or ";" (from the locale); a field that
// holds sep, a quote or a line break is quoted, quotes doubled. Numbers use ".".
std::vector<std::string> TableCsvLines(const std::vector<TableRow>& rows, const std::string& sep);

// One JSON object per row, no line ends; numbers at full precision, absent numbers as null.
std::vector<std::string> TableJsonLines(const std::vector<TableRow>& rows);

// A table written row by row while the run goes on: rows reach the temporary file as they are
// added (a crash keeps them there), Finish() puts the table in place of the target.
class TableWriter {
public:
    // Creates the temporary file and writes the header (CSV) ; false with Error() set.
    bool Open(const std::string& path, const std::string& sep);
    bool Add(const TableRow& row);
    bool Finish();
    const std::string& Error() const { return file_.Error(); }

private:
    AtomicFile file_;
    bool jsonl_ = false;
    std::string sep_;
};

// A text cell of the CSV table made safe: control characters escaped, then as CsvText (a
// cell a spreadsheet would take for a formula gets a leading "'" and quotes).
std::string CsvTextCell(const std::string& text, const std::string& sep);

}  // namespace quarzel::cli
