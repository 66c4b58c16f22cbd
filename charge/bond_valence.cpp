// Bond valences, bond valence sums, global instability index and bond-length distortion.
#include "charge/bond_valence.hpp"

#include <cmath>
#include <map>
#include <optional>

#include "charge/bv_default_table.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

// Capacity of species per site in a bond-valence key.
constexpr int kMaxSpecies = 10;

// b of Brown's distortion index for cation centres (the universal B, Brown & Altermatt 1985).
constexpr double kBrownB = 0.37;

// Bonds weaker than this (valence units) are left out of the logarithm sum of Distortions.
constexpr double kMinDistortionValence = 0.001;

struct Species {
    std::string symbol, valence;
    double occupancy = 0;
};

std::string Trim(const std::string& s) { return ElimEndBlanks(ElimLeadBlanks(s)); }

// A bond-valence key "Fe 2 0.5,Mg 2 0.5" split into its species.
std::vector<Species> SplitKey(const std::string& key) {
    std::vector<Species> out;
    std::size_t start = 0;
    while (static_cast<int>(out.size()) < kMaxSpecies) {
        const std::size_t comma = key.find(',', start);
        const std::string item =
            Trim(key.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        Species sp;
        sp.symbol = GetCol(' ', item, 0);
        sp.valence = GetCol(' ', item, 1);
        try {
            sp.occupancy = xStrToFloat(GetCol(' ', item, 2));
        } catch (const ConversionError&) {
            sp.occupancy = 0;  // an unreadable occupancy makes the pair contribute nothing
        }
        out.push_back(sp);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

struct Parm {
    double r0 = 0, b = 0;
};

// Looks keys up in the loaded lines, remembering each answer for the rest of the calculation
// (the first matching line always gives the same answer).
class ParmLookup {
public:
    explicit ParmLookup(const std::vector<std::string>& lines) : lines_(lines) {}
    std::optional<Parm> Find(const std::string& key) {
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        std::optional<Parm> result;
        const int idx = FindBVLine(lines_, key);
        if (idx >= 0) {
            const std::string& line = lines_[static_cast<std::size_t>(idx)];
            try {
                Parm p{xStrToFloat(GetCol(' ', line, 4)), xStrToFloat(GetCol(' ', line, 5))};
                // A line without usable numbers counts as not found rather than dividing by B = 0.
                if (p.b > 0) result = p;
            } catch (const ConversionError&) {
            }
        }
        cache_.emplace(key, result);
        return result;
    }

private:
    const std::vector<std::string>& lines_;
    std::map<std::string, std::optional<Parm>> cache_;
};

void CentreBVS(TAtoms& c, bool cationCentre, ParmLookup& lookup, bool& noBVS) {
    c.HasBVS = true;
    c.RoSearch.clear();
    double total = 0;
    const std::vector<Species> centre = SplitKey(c.RoString);
    for (int k = 1; k <= c.Coor; ++k) {
        const std::vector<Species> ligand = SplitKey(c.BondBVS[k]);
        double s = 0, sumR0 = 0, sumB = 0, sumOcc = 0;
        // Cleared first so that a bond without any parameter shows no value of an earlier run.
        c.deltaBVS[k] = 0;
        c.effRo[k] = 0;
        c.effB[k] = 0;
        c.ExpDist[k] = 0;
        for (const Species& sc : centre) {
            for (const Species& sl : ligand) {
                const Species& cat = cationCentre ? sc : sl;
                const Species& an = cationCentre ? sl : sc;
                std::string key = BVSearchKey(cat.symbol, cat.valence, an.symbol, an.valence);
                // A species without symbol or valence would make a key of mostly blanks that
                // matches unrelated lines; it counts as not found.
                const bool complete = !cat.symbol.empty() && !cat.valence.empty() &&
                                      !an.symbol.empty() && !an.valence.empty();
                std::optional<Parm> p = complete ? lookup.Find(key) : std::nullopt;
                if (!p && complete) {
                    // Files that write oxidation numbers as 2.000 would otherwise never match the
                    // parameter tables, which write whole valences as 2.
                    const std::string whole = BVSearchKey(cat.symbol, WholeValenceText(cat.valence), an.symbol,
                                                          WholeValenceText(an.valence));
                    if (whole != key && (p = lookup.Find(whole))) key = whole;
                }
                if (!p) {
                    if (c.HasBVS) c.RoSearch = key;  // the centre's first failure is reported
                    c.HasBVS = false;
                    break;  // the rest of this centre species' pairs are skipped
                }
                if (c.HasBVS) c.RoSearch = key;
                const double v = std::exp((p->r0 - c.Dist[k]) / p->b);
                const double w = cat.occupancy * an.occupancy;
                if (cat.occupancy != 0 && an.occupancy != 0) {
                    s += w * v;
                    sumR0 += w * p->r0;
                    sumB += w * p->b;
                    sumOcc += w;
                }
                c.deltaBVS[k] = s;
                if (sumOcc != 0) {
                    c.effRo[k] = sumR0 / sumOcc;
                    c.effB[k] = sumB / sumOcc;
                }
            }
        }
        total += s;
    }
    c.BVS = total;
    if (!c.HasBVS) {
        noBVS = true;
        return;
    }
    for (int k = 1; k <= c.Coor; ++k) {
        const double sign = cationCentre ? 1.0 : -1.0;
        const double p = c.BVS == 0 ? 0.0 : sign * c.deltaBVS[k] * c.effcharge / c.BVS;
        // The expected length exists only for a positive share; otherwise it stays 0.
        c.ExpDist[k] = p > 0 ? c.effRo[k] - std::log(p) * c.effB[k] : 0.0;
    }
}

}  // namespace

std::string WholeValenceText(const std::string& v) {
    if (v.find('.') == std::string::npos) return v;
    try {
        const double x = xStrToFloat(v);
        if (x == std::round(x) && std::fabs(x) < 100) return FF("0", x);
    } catch (const ConversionError&) {
    }
    return v;
}

std::string BVSearchKey(const std::string& C, const std::string& VC, const std::string& A,
                        const std::string& VA) {
    auto pad = [](const std::string& s, std::size_t w) {
        return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
    };
    return pad(C, 3) + pad(VC, 4) + pad(A, 3) + VA;
}

int FindBVLine(const std::vector<std::string>& lines, const std::string& key) {
    for (std::size_t i = kBVParmFirstLine; i < lines.size(); ++i)
        if (lines[i].find(key) != std::string::npos) return static_cast<int>(i);
    return -1;
}

BVParmTable BuiltInBVParmTable() {
    BVParmTable table;
    table.lines = DefaultBVTableLines();
    table.source = kBuiltInBVSource;
    return table;
}

void CalculateBVSWith(Model& m, const BVParmTable& table) {
    ParmLookup lookup(table.lines);
    bool noBVS = false;
    for (int i = 1; i <= m.AClength; ++i) CentreBVS(m.AC[i], true, lookup, noBVS);
    for (int i = 1; i <= m.AAlength; ++i) CentreBVS(m.AA[i], false, lookup, noBVS);
    if (noBVS) m.NoBVS = true;
}

bool CalculateBVS(Model& m, const BVParmTable& table, MessageSink& sink) {
    if (!table.error.empty()) {
        sink.Message(table.error);
        return false;
    }
    m.BVParmSource = table.source;
    sink.Status("Bond-valence parameters: " + table.source);
    CalculateBVSWith(m, table);
    return true;
}

void CalcGlobalInstabilityIndex(Model& m) {
    double scat = 0, san = 0;
    for (int i = 1; i <= m.AClength; ++i) {
        const double d = m.AC[i].BVS - m.AC[i].effcharge;
        scat += d * d;
    }
    for (int i = 1; i <= m.AAlength; ++i) {
        const double d = m.AA[i].BVS - std::fabs(m.AA[i].effcharge);
        san += d * d;
    }
    m.GIICat = m.AClength > 0 ? std::sqrt(scat / m.AClength) : 0.0;
    m.GIIAn = m.AAlength > 0 ? std::sqrt(san / m.AAlength) : 0.0;
    const int n = m.AClength + m.AAlength;
    m.GII = n > 0 ? std::sqrt((scat + san) / n) : 0.0;
}

void Distortions(Model& m) {
    // Brown's bond-length distortion: deltaR = -(b/N) * sum ln(s_k / mean s).
    auto one = [](TAtoms& c, bool cationCentre) {
        const int n = c.Coor;
        if (n <= 0) return;
        double sMean = 0, bMean = 0;
        for (int k = 1; k <= n; ++k) {
            sMean += c.deltaBVS[k];
            bMean += cationCentre ? kBrownB : c.effB[k];
        }
        sMean /= n;
        bMean /= n;
        double l = 0;
        if (sMean > 0)
            for (int k = 1; k <= n; ++k)
                if (c.deltaBVS[k] >= kMinDistortionValence) l += std::log(c.deltaBVS[k] / sMean);
        c.deltaR = -(bMean / n) * l;
    };
    for (int i = 1; i <= m.AClength; ++i)
        if (m.AC[i].HasBVS) one(m.AC[i], true);
    for (int i = 1; i <= m.AAlength; ++i)
        if (m.AA[i].HasBVS) one(m.AA[i], false);
}

}  // namespace quarzel
