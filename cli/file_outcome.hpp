// What the run of one input file produced: status, messages, text for stdout and the row of the summary table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarzel::cli {

// The row of one file in the --table summary. Numbers are absent when the file failed before
// they were computed.
struct TableRow {
    std::string file;
    bool ok = false;
    bool notRun = false;  // the run was interrupted before this file was started
    std::string message;  // the error message of a failed file; "" when it succeeded
    std::string formula;
    std::optional<int> sites;       // sites of the asymmetric unit (cations + anions)
    std::optional<int> iterations;  // cycles of the charge iteration
    std::optional<double> mapdCations, mapdAnions;        // MAPD of QX/QA, % (view's direction)
    std::optional<double> mapdBVSCations, mapdBVSAnions;  // MAPD of the BVS, % (absent without BVS)
    std::optional<double> gii;                            // v.u. (absent without BVS)
    std::optional<double> chargeError;                    // relative charge error EV, %
    std::string bvSource;
};

struct FileOutcome {
    std::string path;
    bool ok = false;
    std::string error;                  // why the file failed
    std::vector<std::string> warnings;  // messages that did not stop the file
    std::string bvSource;               // bond-valence table used ("" when none was needed)
    std::string report;                 // text for stdout, LF line ends, no BOM
    std::vector<std::string> written;   // files written for this input
    bool outOfMemory = false;           // failed for want of memory (retried alone)
    TableRow row;
};

}  // namespace quarzel::cli
