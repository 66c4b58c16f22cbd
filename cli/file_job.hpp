// One input file from reading to reports: the work a batch thread does, on a Model of its own.
#pragma once

#include <string>

#include "cli/file_list.hpp"
#include "cli/file_outcome.hpp"
#include "cli/options.hpp"
#include "host/bv_table.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "report/results.hpp"

namespace quarzel::cli {

// Reads, calculates and reports one file as the options ask; never prints. decimalSeparator is
// the user's locale decimal separator (it chooses the CSV field separator); the bond-valence
// tables come from the batch's cache when given, so each is read once per batch.
FileOutcome ProcessFile(const InputFile& f, const CliOptions& o, const std::string& decimalSeparator,
                        BVParmTableCache* tables = nullptr);

// Prepares the thresholds the options ask for (bond-type table, per-centre limits), applies the
// settings and calculates a model that has been read, in the options' view. Messages that do not
// stop the run become warnings of r (sink messages from index seen on); the table row of r is
// filled. The bond-valence table comes from tables when given (read once per batch), else it is
// looked up for this model alone. Returns "" or the message that stopped the calculation.
std::string CalculateRead(Model& m, const CliOptions& o, RecordingSink& sink, std::size_t& seen, FileOutcome& r,
                          BVParmTableCache* tables = nullptr);

// The --table row of a calculated model (and r.bvSource).
void FillTableRow(const Model& m, FileOutcome& r);

// --resume: marks the files whose reports in o.outDir all exist (written whole, as every report
// is written through a temporary file) so that the run skips them.
void MarkComplete(std::vector<InputFile>& files, const CliOptions& o);

// Report kind shown for the options: the charge distribution, or the geometry (--geometry), in
// the view and detail the options ask for.
ReportKind ReportKindFor(const CliOptions& o, bool geometry);

}  // namespace quarzel::cli
