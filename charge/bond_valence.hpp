// Bond valences, bond valence sums, global instability index and bond-length distortion.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Lines 0..169 of a parameter file are its header and never searched.
inline constexpr int kBVParmFirstLine = 170;

// A bond-valence parameter table as the caller loaded it: the lines of the file (or of the
// built-in table), or the message saying why it could not be loaded. The calculation only
// reports that message when it needs bond valences.
struct BVParmTable {
    std::vector<std::string> lines;
    std::string source;  // path of the file, or the name of the built-in table
    std::string error;   // "" when the table is usable
};

// The built-in table (see charge/bv_default_table.hpp) as a parameter table.
BVParmTable BuiltInBVParmTable();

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

// Records the table in m.BVParmSource, says it through sink.Status and computes the bond
// valences. False, with the table's error message to sink, when the table is not usable.
bool CalculateBVS(Model& m, const BVParmTable& table, MessageSink& sink);

// GII, GIICat, GIIAn from the bond valence sums of the asymmetric unit.
void CalcGlobalInstabilityIndex(Model& m);

// deltaR (after Brown) of every centre with HasBVS.
void Distortions(Model& m);

}  // namespace quarzel
