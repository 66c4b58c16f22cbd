// Composition formulas of the cell content: structural, from charges, from bond valence sums.
#include "charge/formulas.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/numerics.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

// Element list of one part of a formula: symbols in order of first occurrence, each with its
// running amount kept as "0.000" text (so the total is rounded after every addition).
using ElementAmounts = std::vector<std::pair<std::string, std::string>>;

// Adds to list the amount of each element of records 1..n: occupancy × factor(atom) × Multiplicity
// per sub-site. For example, symbol "0.500.Fe:0.500.Mg" with Multiplicity 4 and factor 1 gives Fe
// 2.000 and Mg 2.000.
void AddAmounts(const Records& recs, int n, const std::function<double(const TAtoms&)>& factor,
                ElementAmounts& list) {
    // Records are indexed from 1, so index 0 is never read.
    for (int i = 1; i <= n; ++i) {
        const TAtoms& atom = recs[i];
        const double f = factor(atom);
        std::size_t start = 0;
        while (true) {
            // Each ':'-separated item of the symbol is one occupant of the site.
            const std::size_t colon = atom.symbol.find(':', start);
            const std::string item = atom.symbol.substr(
                start, colon == std::string::npos ? std::string::npos : colon - start);
            // "0.500.Fe": occupancy in the first five characters, element after the second ".".
            double occ = 0;
            try {
                occ = xStrToFloat(item.substr(0, 5));
            } catch (const ConversionError&) {
                // An unreadable occupancy counts as zero, so the element is still listed, with
                // amount 0.000.
                occ = 0;
            }
            const std::size_t p1 = item.find('.');
            const std::size_t p2 = p1 == std::string::npos ? p1 : item.find('.', p1 + 1);
            // Without a second '.', the element is the empty string and is summed under that key.
            const std::string el = p2 == std::string::npos ? std::string() : item.substr(p2 + 1);
            const double amount = occ * f * atom.Multiplicity;
            bool found = false;
            for (auto& [sym, text] : list) {
                if (sym == el) {
                    // The running text is parsed and reformatted, so every addition is rounded to
                    // three decimals.
                    text = FF("0.000", xStrToFloat(text) + amount);
                    found = true;
                    break;
                }
            }
            if (!found) list.emplace_back(el, FF("0.000", amount));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
}

// Builds the formula from the cation records and then the anion records, each weighted by its own
// factor. Elements are not merged across the two lists.
std::string Formula(const Model& m, const std::function<double(const TAtoms&)>& fc,
                    const std::function<double(const TAtoms&)>& fa) {
    ElementAmounts cations, anions;
    AddAmounts(m.AC, m.AClength, fc, cations);
    AddAmounts(m.AA, m.AAlength, fa, anions);
    std::string out;
    for (const auto& [el, text] : cations) out += el + text + " ";
    for (const auto& [el, text] : anions) out += el + text + " ";
    return out;
}

}  // namespace

void CalcFormula(Model& m) {
    auto one = [](const TAtoms&) { return 1.0; };
    m.StructureFormula = Formula(m, one, one);
}

void CalcChargeFormula(Model& m, int ca) {
    // Weights each centre by its received charge over effcharge. Which one applies to the cations
    // depends on ca.
    auto byQX = [](const TAtoms& a) { return SafeDiv(-a.QX, a.effcharge); };
    auto byQA = [](const TAtoms& a) { return SafeDiv(-a.QA, a.effcharge); };
    if (ca == 1)
        m.ChargeFormula = Formula(m, byQX, byQA);
    else
        m.ChargeFormula = Formula(m, byQA, byQX);
}

void CalcBVSFormula(Model& m) {
    // NoBVS is set if any cation centre lacks a BVS.
    m.NoBVS = false;
    for (int i = 1; i <= m.AClength; ++i)
        if (!m.AC[i].HasBVS) m.NoBVS = true;
    // On return, BVSFormula keeps whatever value it had before.
    if (m.NoBVS) return;
    m.BVSFormula = Formula(
        m, [](const TAtoms& a) { return SafeDiv(a.BVS, a.effcharge); },
        [](const TAtoms& a) { return SafeDiv(-a.BVS, a.effcharge); });
}

}  // namespace quarzel
