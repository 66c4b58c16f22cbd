// Command-line options of quarzel-cli: the parsed form, the parser and the --help text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/settings_validation.hpp"

namespace quarzel::cli {

// A bond-type threshold given as "Si:O=1.80": species keys with parentheses and the length text.
struct BondTypeOption {
    std::string cation;  // "(Si)"
    std::string anion;   // "(O)"
    std::string length;  // "1.80"
};

// One "Label=N" pair of --coordination: the chosen coordination number of a centre.
struct CoordinationOption {
    std::string label;
    int count = 0;
};

// One "El=charge" pair of --oxidation.
struct OxidationOption {
    std::string element;  // "Si"
    double charge = 0;    // signed, e.g. -2 for O
};

struct CliOptions {
    std::vector<std::string> inputs;  // files and folders, as given
    // What is reported.
    bool anionView = false;       // --view anion
    bool detailed = false;        // --detailed
    bool omitZeroWeight = false;  // --omit-zero-weight
    bool geometry = false;        // --geometry
    bool sites = false;           // --sites: print the site table read from the file
    bool quiet = false;           // --quiet: no report on stdout
    std::string csvFile;          // --csv FILE (one structure)
    std::string jsonFile;         // --json FILE (one structure)
    bool save = false;            // --save: reports beside each CIF
    std::string outDir;           // --out DIR: reports into DIR
    std::string tableFile;        // --table FILE.csv | FILE.jsonl
    // How it runs.
    int jobs = 0;                 // --jobs N; 0 = number of cores
    bool progress = false;        // --progress: progress on stderr even when it is no terminal
    // Calculation settings, as entered (validated by ValidateSettings).
    SettingsEntries settings;
    std::vector<BondTypeOption> bondTypes;  // --bond-type, applied to the file's bond-type table
    std::vector<CoordinationOption> coordination;  // --coordination, per-centre thresholds
    std::string bvparm;                     // --bvparm FILE
    // Reader options for incomplete files (off by default).
    std::vector<OxidationOption> oxidation;  // --oxidation El=charge,...
    bool defaultOccupancy = false;           // --default-occupancy
    // Bounds of what one file may cost (the reader's defaults unless raised).
    std::uint64_t maxFileMb = 100;   // --max-file-size MB
    std::size_t maxRows = 100000;    // --max-rows N (operator and atom-site loops)
    // Actions instead of a run.
    bool help = false;
    bool version = false;
};

// Result of parsing: options, or an error message for the user (exit status 2).
struct ParseResult {
    CliOptions options;
    std::string error;  // "" when the command line is valid
};

// Parses argv[1..argc-1]. Every calculation setting is checked with the rules of the settings
// dialog; the first failure gives the dialog's message.
ParseResult ParseArgs(const std::vector<std::string>& args);

// The text printed by --help.
std::string HelpText();

// "Si:O=1.80" -> {"(Si)", "(O)", "1.80"}; mixed species as "Fe-Mg:O=2.2". False when malformed.
bool ParseBondType(const std::string& text, BondTypeOption& out);
// "Si=4,O=-2" -> pairs; false (with a message) when malformed.
bool ParseOxidation(const std::string& text, std::vector<OxidationOption>& out, std::string& error);

}  // namespace quarzel::cli
