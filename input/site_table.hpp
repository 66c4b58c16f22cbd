// The site table: the text rows that carry every site from the CIF reader to the atom records.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel {

// Columns of a site-table row (SiteRow, model/atoms.hpp). Row 0 of Model::SiteTable is the
// header; rows 1..AClength+AAlength are the asymmetric unit (cations first), then the generated
// cations, then the generated anions.
enum SiteColumn : int {
    kColNo = 0,            // row number
    kColLabel = 1,         // label; "*" + label for a generated atom; mixed site joined with "-"
    kColPopulation = 2,    // site population, e.g. 0.500.Fe:0.500.Mg
    kColCharge = 3,        // charge x occupancy, 3 decimals, "-" for anions
    kColMultiplicity = 4,  // positions of the site in the cell (empty without operators)
    kColX = 5,
    kColY = 6,
    kColZ = 7,
    kColOccupancy = 8,     // 3 decimals
    kColRo = 9,            // bond-valence key
    kColSymOp = 10,        // operator of a generated row
    kColSymbol = 11,       // chemical symbol(s) joined with "-"
};

// Column titles as shown to the user (column 10 has none).
extern const std::array<const char*, 12> kSiteColumnTitles;

// The note shown under the table.
inline constexpr const char* kGeneratedAtomsNote = "(*) - symmetry generated atoms";

// A header row holding kSiteColumnTitles.
SiteRow SiteTableHeader();

// A row is an anion when its charge column contains "-"; every other row is a cation.
bool IsAnionRow(const SiteRow& row);

// Copies the asymmetric-unit rows into AC[1..AClength] and AA[1..AAlength] (cation rows into
// AC, anion rows into AA; a row of the other kind in a block is skipped). Sorts the symbols of
// column 11 and writes them back. Needs TM for the Cartesian coordinates.
void LoadRecords(Model& m);

// Copies the generated rows into AC[AClength+1..] and AA[AAlength+1..].
void LoadGeneratedRecords(Model& m);

// Pattern for coordinates with nd decimals: DecForm for 1..7, more zeros (up to 15) beyond,
// "" (general number text) below 1.
std::string CoordPattern(int nd);

// The shown copy of the site table: columns "No." to "Occupancy" of every row, formatted as
// the window shows them (charge right-aligned to 8, multiplicity to 5, coordinates with the
// records' largest number of decimals right-aligned to 9, occupancy to 7).
using ShownSiteRow = std::array<std::string, 9>;
std::vector<ShownSiteRow> ShownSiteTable(const Model& m);

// The shown copy as plain text lines: a title line and one line per row, columns separated by
// two blanks and padded to a common width (used by the command line).
std::vector<std::string> ShownSiteTableLines(const Model& m);

}  // namespace quarzel
