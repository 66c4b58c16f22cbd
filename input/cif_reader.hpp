// Reading a crystal structure from a CIF file into the site table and the atom records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// The reader's messages, shown as they are.
inline constexpr const char* kMsgInvalidCell = "Invalid unit-cell parameters.";
inline constexpr const char* kMsgNotValidSymbol = " is not a valid chemical symbol.";  // after the symbol
inline constexpr const char* kMsgChargeError = "Error reading charges.";
inline constexpr const char* kMsgMissingLabel = "Missing atom label in the _atom_site section.";
inline constexpr const char* kMsgMissingSymbol =
    "Missing atom symbol in the _atom_site section. No Bond Valence Sums will be calculated.";
inline constexpr const char* kMsgMissingCoordinate = "Missing atom coordinate in the _atom_site section.";
inline constexpr const char* kMsgCoordinateError = "Error reading atom coordinates - ";  // before the label
inline constexpr const char* kMsgOccupancyError = "Error reading occupancies.";
inline constexpr const char* kMsgNoSymmetry = "No symmetry operators found.";
// Notice of a file without an operator list whose space group gave the operators (+ what was
// used, e.g. "space-group symbol P 42/m n m", and ".").
inline constexpr const char* kMsgOperatorsGenerated = "Symmetry operators generated from the ";
// Messages of this program's own choosing for what the table above does not cover.
inline constexpr const char* kMsgNoAtomSiteLoop = "Missing _atom_site section in the file.";
inline constexpr const char* kMsgNoSites = "No atom sites found in the _atom_site section.";
// Notices of symbols read as elements (+ the rows and ".").
inline constexpr const char* kMsgSymbolsFromLabels = "Elements read from the front of the site labels: ";  // "FeM1 Fe, OW1 O"
inline constexpr const char* kMsgDeuterium = "Deuterium (type symbol D) read as hydrogen: ";              // "D1, D2"
inline constexpr const char* kMsgCannotOpen = "Cannot read the file ";  // + path + "."
inline constexpr const char* kMsgNotRegular = " is not a regular file.";  // after the path

// What one file may cost: a larger file or a longer loop is refused with a message, before it
// can take minutes or gigabytes. The defaults are far above any real structure file.
struct ReaderLimits {
    std::uint64_t maxFileBytes = 100ull * 1024 * 1024;  // bytes of the file
    std::size_t maxLoopRows = 100000;                   // rows of the operator or atom-site loop
};

// Reads the CIF file at path into m. On success m holds the new structure (site table, records,
// cell, operators, counts; the settings that every opening resets are reset, the others kept),
// m.Loaded is true and the result is true. On failure the message has gone to sink, m is left
// exactly as it was (a previously opened structure stays usable) and the result is false.
// The notice about a missing type-symbol column goes to sink while reading goes on.
// Only a regular file is read (a FIFO or a device could block or never end).
bool ReadCifFile(Model& m, const std::string& path, MessageSink& sink, const ReaderLimits& limits = {});

// The bytes of the file at path, with the checks and messages of ReadCifFile (only a regular file,
// at most limits.maxFileBytes). False when they refuse it or it cannot be read.
bool ReadCifFileBytes(const std::string& path, std::string& text, MessageSink& sink, const ReaderLimits& limits = {});

// The same from the file's text; path gives Title, OutPath and SourcePath only. A text in
// UTF-16 or UTF-32 is refused with a message naming the encoding.
bool ReadCifText(Model& m, const std::string& text, const std::string& path, MessageSink& sink,
                 const ReaderLimits& limits = {});

// The same from the file's lines (without line ends).
bool ReadCifLines(Model& m, const std::vector<std::string>& lines, const std::string& path,
                  MessageSink& sink, const ReaderLimits& limits = {});

// A text with its control characters (C0, DEL and the C1 range in UTF-8) written as \xHH or
// \u00HH, so that a label or a name can go to a terminal or a text file without acting on it.
std::string EscapeControlChars(const std::string& text);

// The lines of a text: LF, CR LF or lone CR end a line; a leading UTF-8 byte-order mark is
// dropped.
std::vector<std::string> SplitLines(const std::string& text);

// Title of a file: its name without folder and without the first ".cif" in any letter case.
std::string CifTitle(const std::string& path);

}  // namespace quarzel
