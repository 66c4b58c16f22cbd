// CSV export of the polyhedron-geometry summary for spreadsheets.
#include "report/pol_csv.hpp"

#include "report/csv_export.hpp"
#include "report/report_file.hpp"
#include "report/results.hpp"

namespace quarzel {

namespace {
// Thin local alias of CsvRepeat, so the row builders below read shorter.
std::string Rep(const std::string& s, int n) { return CsvRepeat(s, n); }
}  // namespace

std::vector<std::string> BuildPolGeomCSV(const Model& m, int ca, std::string_view decimalSeparator) {
    const std::string s = CsvSeparator(decimalSeparator);
    // The same nine-repetition text is used for blank spacer rows and for the closing row after
    // the data.
    const std::string E = Rep(s, 9);  // empty row, also the trailer
    std::vector<std::string> t;
    t.push_back(CsvText("Input file: " + m.Title + ".cif", s) + E);
    t.push_back(E);
    AppendCsvThresholdRows(m, s, "Coordination built on polyhedron specific thresholds", t);
    t.push_back(E);

    // Any ca other than 1 selects side 2, so both ca = 2 and ca = 0 give the anion-centred table.
    const int side = ca == 1 ? 1 : 2;
    // Nineteen headings. Their order must match the field order of each data row below: Δ is
    // CentroidCA, SAVsd is CenBondSD, PDist is IdealPolDistortion, ΔR(Ba) is PolDistortion and
    // ΔR(Br) is deltaR.
    t.push_back(std::string(side == 1 ? "Cation" : "Anion") + s + "CN" + s + "AV" + s + "AVsd" + s + "Δ" + s +
                "SRad" + s + "SVol" + s + "LEcc" + s + "VEcc" + s + "LSph" + s + "VSph" + s + "SAVsd" + s +
                "PVol" + s + "IPVol" + s + "PDist" + s + "ΔR(Ba)" + s + "ΔR(Br)" + s + "EDEV" + s +
                "Ideal polyhedron type");
    t.push_back(E);
    // Unlike the text reports, centres with fewer than three ligands show their stored values.
    for (int i = 1; i <= m.Length(side); ++i) {
        // Records are 1-based up to Length(side). at() throws if an index falls outside the stored
        // vector.
        const TAtoms& r = m.Side(side).at(static_cast<std::size_t>(i));
        // Only the label goes through CsvText. The ideal-polyhedron name is appended as it stands,
        // and every number is written with F3.
        t.push_back(CsvText(r.Atomlabel, s) + s + std::to_string(r.Coor) + s + F3(r.AvDist) + s + F3(r.BondSD) + s +
                    F3(r.CentroidCA) + s + F3(r.SRadius) + s + F3(r.SVolume) + s + F3(r.LECC) + s + F3(r.SECC) +
                    s + F3(r.SPHL) + s + F3(r.SPHV) + s + F3(r.CenBondSD) + s + F3(r.PolVolume) + s +
                    F3(r.IdealPolVolume) + s + F3(r.IdealPolDistortion) + s + F3(r.PolDistortion) + s +
                    F3(r.deltaR) + s + F3(r.EDEV) + s + r.IdealPolyhedron);
    }
    t.push_back(E);
    return t;
}

bool SavePolGeomCSV(const Model& m, int ca, const std::string& FN, std::string_view decimalSeparator,
                    MessageSink& sink) {
    // Any write failure has already been reported to sink by WriteTextLines, so the caller only
    // sees false.
    return WriteTextLines(FN, BuildPolGeomCSV(m, ca, decimalSeparator), sink);
}

}  // namespace quarzel
