// Resetting the records and settings of the structure model; the memory bound of a structure.
#include "model/atoms.hpp"

namespace quarzel {

namespace {

// Ligands a record is assumed to hold when the memory of a structure is estimated: well above the
// coordination of real structures within the default radius.
constexpr std::size_t kEstimatedLigands = 16;
// One ligand: every per-bond list entry (numbers, index pairs and five short texts).
constexpr std::size_t kBytesPerLigand = 26 * sizeof(double) + 5 * sizeof(std::string);

}  // namespace

std::size_t EstimatedRecordBytes(long long cations, long long anions) {
    const long long n = std::max(0LL, cations) + std::max(0LL, anions);
    const std::size_t perRecord = sizeof(TAtoms) + kEstimatedLigands * kBytesPerLigand + sizeof(SiteRow);
    return static_cast<std::size_t>(n) * perRecord;
}

long long MaxAtomRecords() {
    return static_cast<long long>(kMaxModelBytes / EstimatedRecordBytes(1, 0));
}

std::string MemoryCheck(long long cations, long long anions) {
    const std::size_t bytes = EstimatedRecordBytes(cations, anions);
    if (bytes <= kMaxModelBytes) return "";
    const auto mib = [](std::size_t b) { return std::to_string(b >> 20); };
    return "The unit cell holds " + std::to_string(cations) + " cation and " + std::to_string(anions) +
           " anion positions, which would need about " + mib(bytes) + " MB of memory, more than the " +
           mib(kMaxModelBytes) + " MB Quarzel allows; it cannot be loaded.";
}

void SetDefaultSettings(Model& m) { m.settings() = {}; }

const Settings& CalculationSettings(const Model& m) {
    return m.CalculatedWith ? *m.CalculatedWith : m.settings();
}

namespace {

void ClearLigands(TAtoms& r) {
    ForEachBondField(r, [](auto& list) { list.clear(); });
    r.Coor = 0;
    r.AvDist = 0;
    r.WAverageDist = 0;
}

}  // namespace

void InitializeRecords(Model& m) {
    for (int i = 1; i <= m.TotACLength && i <= m.AC.count(); ++i) ClearLigands(m.AC[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= m.TotAALength && i <= m.AA.count(); ++i) ClearLigands(m.AA[static_cast<std::size_t>(i)]);
}

void AtomRecordClear(Model& m) {
    for (int i = 1; i <= m.AClength && i <= m.AC.count(); ++i) m.AC[static_cast<std::size_t>(i)] = TAtoms{};
    for (int i = 1; i <= m.AAlength && i <= m.AA.count(); ++i) m.AA[static_cast<std::size_t>(i)] = TAtoms{};
}

}  // namespace quarzel
