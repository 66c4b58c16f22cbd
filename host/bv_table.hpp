// Locating and loading the bond-valence parameter table: the programs built on the core (command
// line, desktop program) do this, so that the core reads no environment and probes no folders.
#pragma once

#include <string>
#include <vector>

#include "charge/bond_valence.hpp"
#include "model/atoms.hpp"

namespace quarzel {

// Name of the parameter file looked for in the usual places.
inline constexpr const char* kBVParmFileName = "bvsparm.cif";

// Reads one parameter file into lines. False when it cannot be opened or read.
bool ReadBVParmFile(const std::string& path, std::vector<std::string>& lines);

// Finds and reads the parameter table for the structure in m: m.BVParmPath, then
// $QUARZEL_BVPARM, then bvsparm.cif in the current folder, beside the CIF file (m.OutPath) and
// beside the program (m.ExeDir, else the folder of the running executable); the built-in table
// when none exists. A named file that is missing or a found file that cannot be read gives a
// table whose error says so.
BVParmTable LoadBVParmTable(const Model& m);

}  // namespace quarzel
