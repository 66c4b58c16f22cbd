// Calculation settings: validation of the entries and their application, shared by the dialog and the command line.
#include "model/settings_validation.hpp"

#include <cmath>

#include "model/text_helpers.hpp"

namespace quarzel {

// Strips every parenthesis from both keys, and the result goes into the bond-length refusal
// message.
std::string BondTypeCaption(const std::string& cation, const std::string& anion) {
    return ElimPara(cation) + " : " + ElimPara(anion);
}

// Writes value only on success, so a refused text leaves the caller's number unchanged;
// ApplySettings reads straight into the model because validation has already passed each text it
// reads.
bool ReadSettingNumber(const std::string& text, double& value) {
    const std::optional<double> v = ParseNumber(text);
    if (!v || !std::isfinite(*v)) return false;
    value = *v;
    return true;
}

SettingsEntries EntriesFromModel(const Settings& m) {
    SettingsEntries e;
    e.ThresOption = m.ThresOption;
    e.MaxR = FF("0.0", m.MaxR);
    e.MaxH = FF("0.0", m.MaxH);
    // Reads rows 1..BondTypesNr of the 1-based MaxBondLengths, never past kMaxBondTypes; a stored
    // length that reads as a number is shown as "0.0000" (1.8 gives "1.8000"), any other is shown
    // as stored.
    for (int i = 1; i <= m.BondTypesNr && i <= kMaxBondTypes; ++i) {
        const auto& row = m.MaxBondLengths[i];
        double v = 0;
        e.BondTypes.push_back({row[1], row[2], ReadSettingNumber(row[3], v) ? FF("0.0000", v) : row[3]});
    }
    e.NearestLimit = m.NearestLimit;
    e.ExZeroW = m.ExZeroW;
    e.NonIt = m.NonIt;
    e.ChardiIT = m.ChardiIT;
    e.EndItOption = m.EndItOption;
    e.Threshold = FF("0.000", m.Threshold);
    e.MAPDImprovement = FF("0.0", m.MAPDImprovement);
    e.MinDih = FF("0.0", m.MinDih);
    e.MaxSDist = FF("0.0", m.MaxSDist);
    return e;
}

std::string ValidateSettings(const SettingsEntries& e) {
    double v = 0;
    if (!ReadSettingNumber(e.MaxR, v)) return kMsgInvalidMaxRadius;
    // MaxR has only an upper limit: 5.0 passes, 5.01 is refused.
    if (v > kMaxCoordinationRadius) return kMsgMaxRadiusTooHigh;
    if (!ReadSettingNumber(e.MaxH, v)) return kMsgInvalidHydrogenRadius;
    // Every row is checked, whatever ThresOption is, including rows past kMaxBondTypes that
    // ApplySettings does not store.
    for (const auto& bt : e.BondTypes)
        if (!ReadSettingNumber(bt.length, v))
            return "Invalid " + BondTypeCaption(bt.cation, bt.anion) + " bond length.";
    if (!ReadSettingNumber(e.MinDih, v)) return kMsgInvalidMinDihedral;
    // Both ends of each range are accepted: 150 and 180 pass, 149.9 is refused.
    if (v < kMinDihedralLow || v > kMinDihedralHigh) return kMsgMinDihedralRange;
    if (!ReadSettingNumber(e.MaxSDist, v)) return kMsgInvalidSplitDistance;
    if (v < kSplitDistanceLow || v > kSplitDistanceHigh) return kMsgSplitDistanceRange;
    // End condition 2 checks neither limit.
    if (e.EndItOption == 0 && !ReadSettingNumber(e.Threshold, v)) return kMsgInvalidDeltaDj;
    if (e.EndItOption == 1 && !ReadSettingNumber(e.MAPDImprovement, v)) return kMsgInvalidMAPDImprovement;
    return "";
}

std::string ApplySettings(Settings& m, const SettingsEntries& e) {
    std::string msg = ValidateSettings(e);
    if (!msg.empty()) return msg;
    double v = 0;
    m.ThresOption = e.ThresOption;
    // With per-centre thresholds (2), MaxR and MaxH keep their earlier values, although their
    // entries were still validated.
    if (e.ThresOption == 0 || e.ThresOption == 1) {
        ReadSettingNumber(e.MaxR, m.MaxR);
        ReadSettingNumber(e.MaxH, m.MaxH);
    }
    if (e.ThresOption == 1) {
        int n = 0;
        for (const auto& bt : e.BondTypes) {
            // n is counted before the test, so a list longer than kMaxBondTypes leaves the loop
            // one past the limit; the clamp after the loop brings it back.
            if (++n > kMaxBondTypes) break;
            // The read cannot fail after validation; the length is stored as "0.0000" text, so 1.8
            // becomes "1.8000".
            ReadSettingNumber(bt.length, v);
            m.MaxBondLengths[n][1] = bt.cation;
            m.MaxBondLengths[n][2] = bt.anion;
            m.MaxBondLengths[n][3] = FF("0.0000", v);
        }
        if (n > kMaxBondTypes) n = kMaxBondTypes;
        // An empty list leaves BondTypesNr and the stored rows as they were; a shorter list lowers
        // the count but leaves the later rows in place.
        if (n > 0) m.BondTypesNr = n;
    }
    m.EndItOption = e.EndItOption;
    // Only the chosen end condition's limit is written; the other limit keeps its previous value.
    if (e.EndItOption == 0) ReadSettingNumber(e.Threshold, m.Threshold);
    if (e.EndItOption == 1) ReadSettingNumber(e.MAPDImprovement, m.MAPDImprovement);
    ReadSettingNumber(e.MinDih, m.MinDih);
    ReadSettingNumber(e.MaxSDist, m.MaxSDist);
    m.NearestLimit = e.NearestLimit;
    m.ExZeroW = e.ExZeroW;
    m.NonIt = e.NonIt;
    m.ChardiIT = e.ChardiIT;
    return "";
}

}  // namespace quarzel
