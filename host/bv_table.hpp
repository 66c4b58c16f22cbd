// Locating and loading the bond-valence parameter table: the programs built on the core (command
// line, desktop program) do this, so that the core reads no environment and probes no folders.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "charge/bond_valence.hpp"
#include "model/atoms.hpp"

namespace quarzel {

// Name of the parameter file looked for in the usual places.
inline constexpr const char* kBVParmFileName = "bvsparm.cif";

// Reads one parameter file into lines. False when it cannot be opened or read.
bool ReadBVParmFile(const std::string& path, std::vector<std::string>& lines);

// What is wrong with a parameter file named by the user, as the message to show ("" when it is a
// readable file with parameter lines where the table reads them). shownName is the path as the
// message shows it.
std::string BVParmFileProblem(const std::string& path, const std::string& shownName);

// Finds and reads the parameter table for the structure in m: m.BVParmPath, then
// $QUARZEL_BVPARM, then bvsparm.cif in the current folder, beside the CIF file (m.OutPath) and
// beside the program (m.ExeDir, else the folder of the running executable); the built-in table
// when none exists. A named file that is missing or a found file that cannot be read gives a
// table whose error says so.
BVParmTable LoadBVParmTable(const Model& m);

// The tables of a batch: each parameter file (or the built-in table) is read once, however many
// structures use it; which one a structure uses is decided as LoadBVParmTable decides, so the
// results and messages are the same. Safe to share between threads.
class BVParmTableCache {
public:
    const BVParmTable& For(const Model& m);

private:
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<BVParmTable>> tables_;  // by location ("" built-in)
};

}  // namespace quarzel
