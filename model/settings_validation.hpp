// Calculation settings as entered by the user (dialog edits or command-line options), their validation and their application to the model.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel {

// Messages of a refused entry, in the order the checks run.
inline constexpr const char* kMsgInvalidMaxRadius = "Invalid Maximum coordination radius.";
inline constexpr const char* kMsgMaxRadiusTooHigh = "Maximum coordination radius too high.";
inline constexpr const char* kMsgInvalidHydrogenRadius = "Invalid Hydrogen Coordination Radius";
// "Invalid " + bond type caption + " bond length."
inline constexpr const char* kMsgInvalidMinDihedral = "Invalid minimum dihedral angle.";
inline constexpr const char* kMsgMinDihedralRange = "Invalid minimum dihedral angle (150-180\u00b0)";
inline constexpr const char* kMsgInvalidSplitDistance = "Invalid maximum distance for split positions.";
inline constexpr const char* kMsgSplitDistanceRange = "Invalid maximum distance for split positions (0.2-1.5)";
inline constexpr const char* kMsgInvalidDeltaDj = "Invalid maximum \u0394Dj difference";
inline constexpr const char* kMsgInvalidMAPDImprovement = "Invalid MAPD improvement value";

// Limits of the checked entries.
inline constexpr double kMaxCoordinationRadius = 5.0;  // Å, largest accepted MaxR
inline constexpr double kMinDihedralLow = 150, kMinDihedralHigh = 180;  // degrees
inline constexpr double kSplitDistanceLow = 0.2, kSplitDistanceHigh = 1.5;  // Å

// One row of the bond-type table: species keys with their parentheses, as in MaxBondLengths,
// and the maximum bond length as typed.
struct BondTypeEntry {
    std::string cation;  // e.g. "(Si)"
    std::string anion;   // e.g. "(O)"
    std::string length;  // e.g. "1.8000"
};

// Every setting of the calculation settings, numbers as texts the way the user typed them.
struct SettingsEntries {
    int ThresOption = 0;  // 0 global, 1 bond-type, 2 per-centre thresholds
    std::string MaxR = "4.0";
    std::string MaxH = "2.0";
    std::vector<BondTypeEntry> BondTypes;  // rows 1..BondTypesNr of MaxBondLengths
    bool NearestLimit = false;
    bool ExZeroW = false;
    bool NonIt = false;    // single-step weights
    bool ChardiIT = false;
    int EndItOption = 1;   // 0 largest ΔDj, 1 MAPD improvement, 2 one cycle
    std::string Threshold = "0.005";
    std::string MAPDImprovement = "1.0";
    std::string MinDih = "170";
    std::string MaxSDist = "0.8";
};

// "Si : O" for the species keys "(Si)" and "(O)": the caption of a bond type.
std::string BondTypeCaption(const std::string& cation, const std::string& anion);

// Reads a setting number: the whole text (surrounding blanks aside) with "." as decimal point,
// finite. Returns false for anything else.
bool ReadSettingNumber(const std::string& text, double& value);

// The entries showing the current settings (numbers formatted as the dialog shows them).
SettingsEntries EntriesFromModel(const Settings& m);

// Checks the entries in the order of the dialog's OK button. Returns "" when every entry is
// valid, else the message of the first failed check. The ΔDj limit is checked only for end
// condition 0, the MAPD limit only for end condition 1.
std::string ValidateSettings(const SettingsEntries& e);

// Writes validated entries into the settings as the dialog's OK does: MaxR/MaxH for thresholds 0
// and 1, the bond-type lengths ("0.0000") for threshold 1, the limit of the chosen end condition,
// and every other setting. Returns the ValidateSettings message and changes nothing when invalid.
std::string ApplySettings(Settings& m, const SettingsEntries& e);

}  // namespace quarzel
