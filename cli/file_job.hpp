// One input file from reading to reports: the work a batch thread does, on a Model of its own.
#pragma once

#include <string>

#include "cli/file_list.hpp"
#include "cli/file_outcome.hpp"
#include "cli/options.hpp"
#include "host/bv_table.hpp"

namespace quarzel::cli {

// Reads, calculates and reports one file as the options ask; never prints. decimalSeparator is
// the user's locale decimal separator (it chooses the CSV field separator); the bond-valence
// tables come from the batch's cache, so each is read once per batch.
FileOutcome ProcessFile(const InputFile& f, const CliOptions& o, const std::string& decimalSeparator,
                        BVParmTableCache& tables);

// Report kind shown for the options: 1..4 charge distribution, 5..8 with --geometry.
int ReportKind(const CliOptions& o, bool geometry);

}  // namespace quarzel::cli
