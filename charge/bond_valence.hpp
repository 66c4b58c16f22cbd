// Bond valences, bond valence sums, global instability index and bond-length distortion.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Lines 0..169 of a parameter file are its header and never searched.
inline constexpr int kBVParmFirstLine = 170;

// Name of the parameter file looked for in the usual places.
inline constexpr const char* kBVParmFileName = "bvsparm.cif";

// A loaded bond-valence parameter table: the lines of the file (or of the built-in table).
struct BVParmTable {
    std::vector<std::string> lines;
    std::string source;  // path of the file, or the name of the built-in table
};

// Finds and reads the parameter table: m.BVParmPath, then $QUARZEL_BVPARM, then bvsparm.cif in
// the current folder, beside the CIF file (m.OutPath) and beside the program (m.ExeDir, else the
// folder of the running executable); the built-in table when none exists. Returns false, with a
// message to sink, when a named file is missing or a found file cannot be read.
bool LoadBVParmTable(const Model& m, MessageSink& sink, BVParmTable& table);

// Reads one parameter file into lines. False when it cannot be opened or read.
bool ReadBVParmFile(const std::string& path, std::vector<std::string>& lines);

// Search key of a cation species C (valence VC) with an anion species A (valence VA):
// C padded to 3, VC padded to 4, A padded to 3, VA unpadded.
std::string BVSearchKey(const std::string& C, const std::string& VC, const std::string& A,
                        const std::string& VA);

// A valence text written with decimals that is a whole number ("2.000", "-1.0") as the whole
// number ("2", "-1"); any other text unchanged. Tried when the key as read is not found.
std::string WholeValenceText(const std::string& v);

// Index of the first line from kBVParmFirstLine on that contains key, or -1.
int FindBVLine(const std::vector<std::string>& lines, const std::string& key);

// Bond valences of every bond of every centre of both kinds from an already loaded table.
void CalculateBVSWith(Model& m, const BVParmTable& table);

// Loads the table (see LoadBVParmTable), records it in m.BVParmSource, says it through
// sink.Status and computes the bond valences. False when the table cannot be read.
bool CalculateBVS(Model& m, MessageSink& sink);

// GII, GIICat, GIIAn from the bond valence sums of the asymmetric unit.
void CalcGlobalInstabilityIndex(Model& m);

// deltaR (after Brown) of every centre with HasBVS.
void Distortions(Model& m);

}  // namespace quarzel
