// Charge-distribution reports: detailed and summary, cation- and anion-centred.
#include "report/charge_report.hpp"

#include <algorithm>
#include <cmath>

#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

// A bond whose weight is at most this is a zero-weight bond, left out when omitting.
constexpr double kZeroWeight = 0.001;
// A charge portion at most this (in absolute value) is not listed in section II.
constexpr double kNoPortion = 0.0001;

// Integer column text exactly as std::to_string writes it, with no padding; each caller aligns it
// to its own column width.
std::string I(int v) { return std::to_string(v); }

// Every loop here addresses records from 1 up to the side's length; at() throws std::out_of_range
// for an index past the end rather than reading beyond it.
const TAtoms& Rec(const Records& side, int i) { return side.at(static_cast<std::size_t>(i)); }

// Bond valence sum column: the value, or a placeholder when the parameters were missing.
std::string Beta(const TAtoms& r) { return r.HasBVS ? F3(r.BVS) : "  -  "; }

// The GII line closes both the detailed synopsis and the summary reports. With NoBVS there are no
// bond valence sums, so n/a takes the value's place. Callers right-align the result to the width
// of their own table.
std::string GiiText(const Model& m) {
    return m.NoBVS ? std::string("Global instability Index: n/a    ")
                   : "Global Instability Index: " + F2(m.GII) + " v.u.";
}

// Section title line of a detailed charge-distribution report, from the section-list item.
std::string Title(ReportKind kind, int index) {
    // index picks both the numeral and the SectionItems entry, so it must lie in 0..5. kNumerals
    // is a plain array and is not checked, while SectionItems(kind).at is. For example, index 3
    // gives "  IVa.  " followed by that item's search text, and index 5 is the synopsis title.
    static constexpr const char* kNumerals[6] = {"I.", "II.", "III.", "IVa.", "IVb.", "V."};
    return std::string("  ") + kNumerals[index] + "  " + SectionSearchText(SectionItems(kind).at(index));
}

// With omit off every ligand is listed. With omit on, a bond weighing 0.0008 is hidden and one
// weighing 0.0015 is kept. Callers test this only for rows after the first, so a centre's first
// ligand line, which also carries the centre's own columns, is never dropped.
bool Shown(bool omit, const TAtoms& r, int j) { return !omit || r.BW[j] > kZeroWeight; }

// The asymmetric-unit record (of side otherCa) of the site whose image is ligand j of r. The
// bond's link names it; a bond its partner does not list back has no link, and the ligand's
// label names the site. 0 only when no site of that label exists.
int LigandSite(const Model& m, int otherCa, const TAtoms& r, int j) {
    // Column 1 of BondIndex is the partner's record number. Any value outside 1..Length(otherCa),
    // such as 0 for a bond with no back link, falls through to the label search.
    const int li = r.BondIndex[j][1];
    if (li >= 1 && li <= m.Length(otherCa)) return li;
    // A linear search over the other side's records, comparing Atomlabel with the ligand label as
    // Star gives it. The first match wins, so with duplicate labels the lowest record number is
    // returned.
    const std::string label = Star(r.BondingAtoms[j]);
    for (int a = 1; a <= m.Length(otherCa); ++a)
        if (Rec(m.Side(otherCa), a).Atomlabel == label) return a;
    return 0;
}

// A value that rounds to zero is shown without a sign: "-0.0000" reads as a charge of the
// wrong sign.
std::string Unsigned0(std::string text) {
    // The sign is stripped only when every character after it is a 0 or a dot. "-0.0000" becomes
    // "0.0000", while "-0.0001" keeps its sign because of the 1.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

// ----- section I: polyhedra, subpolyhedra, distances, weights, ECoN -----
void PolyhedraSection(const Model& m, const ReportLayout& layout, ReportLines& sl, int ca, bool omit) {
    // ca selects the centres (1 cations, 2 anions). The ligand column is then sized from the other
    // side's label lengths.
    const bool cat = ca == 1;
    const TextLengths& l = layout.lengths;
    // Each column takes its fixed minimum or the longest text plus padding, whichever is larger. A
    // longest centre label of 5 characters keeps L at 14; one of 15 widens it to 17, and the
    // rulings and summary lines grow with W.
    const int L = std::max(14, (cat ? l.labelAC : l.labelAA) + 2);
    const int S = std::max(17, (cat ? l.symAC : l.symAA) + 2);
    const int B = std::max(8, (cat ? l.labelAA : l.labelAC) + 3);
    const int W = L + S + B + 48;
    const std::string pd = Hyphens(W - 3);
    // This is the blank prefix of every row after a centre's first. It spans L + S plus the 4-wide
    // CN and 9-wide charge columns of that first row, so the ligand columns stay under each other.
    const std::string ph = Spaces(L + S + 13);
    const std::string pd1 = Hyphens(B + (cat ? 32 : 31));
    // Both labels are four characters long, so choosing between the plain and the weighted mean
    // never shifts the columns.
    const std::string R = m.NonIt ? " Rav" : "wRav";
    const int summaryWidth = W - (cat ? 1 : 2);

    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m.Side(ca), i);
        sl.push_back("  " + pd);
        sl.push_back("  " + AlignLeft("Central atom", L) + AlignLeft("Site population", S) +
                     (cat ? "CN   qX      " : "CN   qA      ") + AlignLeft("Ligand", B) +
                     (cat ? "  qA        Rij            wij" : " qX         Rij            wij"));
        sl.push_back("\t");

        // Prints ligand j. The call for a centre's first ligand also carries the centre's label,
        // population, CN and charge; later calls indent with ph and may be hidden by omit. The
        // charge and distance columns differ in width between the single-polyhedron and
        // subpolyhedron layouts, so those widths are passed in.
        auto row = [&](int j, int chargeWidth, int distWidth) {
            const std::string tail = AlignLeft(Star(r.BondingAtoms[j]), B) + AlignLeft(F3(r.BondCharge[j]), chargeWidth) +
                                     AlignRight(F4(r.Dist[j]), distWidth) + AlignRight(F4(r.BW[j]), 15);
            if (j == 1)
                sl.push_back("  " + AlignLeft(r.Atomlabel, L) + AlignLeft(r.symbol, S) + AlignLeft(I(r.Coor), 4) +
                             AlignLeft(F3(r.effcharge), 9) + tail);
            else if (Shown(omit, r, j))
                sl.push_back("  " + ph + tail);
        };

        // With one polyhedron, ligands 1..Coor are listed in order and no per-HSP lines are
        // written.
        if (r.HSPCount == 1) {
            for (int j = 1; j <= r.Coor; ++j) row(j, 10, 7);
        } else {
            for (int k = 1; k <= r.HSPCount; ++k) {
                const std::string hsp = I(k);
                // Subpolyhedron k runs over HSPCoor[k] ligands, starting at 1 for the first and at
                // HSPFirstIndex[k] otherwise. With HSPFirstIndex[2] = 5 and HSPCoor[2] = 3, the
                // second block lists ligands 5 to 7. Each block ends with a ruling, its own mean
                // distance and ECoN, and a blank line.
                const int first = k == 1 ? 1 : r.HSPFirstIndex[k];
                const int last = k == 1 ? r.HSPCoor[1] : r.HSPFirstIndex[k] + r.HSPCoor[k] - 1;
                for (int j = first; j <= last; ++j) row(j, 9, cat ? 8 : 7);
                sl.push_back("  " + ph + pd1);
                sl.push_back("  " + ph + "HSP" + hsp + ":" + AlignRight(R, B + (cat ? 3 : 2)) + hsp + ": " +
                             F4(r.HSPWAverageDist[k]) + "  ECoN" + hsp + ": " + F4(r.HSPECoN[k]));
                sl.push_back("  ");
            }
        }

        sl.push_back("  " + pd);
        // EDEV needs at least two ligands; with CN 0 or 1 a dash takes its place.
        const std::string E = r.Coor < 2 ? std::string("EDEV:    -  ") : "EDEV: " + F4(r.EDEV);
        // With one polyhedron, the mean distance of HSP 1 is summarised here. With several, each
        // mean was already printed under its own block, so only ECoNX remains, padded with spaces
        // instead.
        if (r.HSPCount == 1)
            sl.push_back(AlignRight("    " + R + ": " + F4(r.HSPWAverageDist[1]) + "  ECoNX: " + F4(r.ECoN),
                                    summaryWidth));
        else
            sl.push_back(AlignRight(Spaces(15) + "ECoNX: " + F4(r.ECoN), summaryWidth));
        sl.push_back(AlignRight(E, summaryWidth));
        sl.push_back("\t");
    }
}

// ----- section II: distribution of the centres' charges over the ligands -----

// Cation-centred: for each anion, the portions it receives from its cations.
void CationChargesSection(const Model& m, const ReportLayout& layout, ReportLines& sl) {
    // Widths grow with the longest labels and populations. ph skips the anion label plus the
    // 9-wide charge and 4-wide multiplicity columns of each anion's first row.
    const TextLengths& l = layout.lengths;
    const int plabAC = std::max(8, l.labelAC + 2);
    const int pspAC = std::max(17, l.symAC + 2);
    const int plabAA = std::max(7, l.labelAA + 2);
    const int W = plabAC + pspAC + plabAA + 26;
    const std::string pd = Hyphens(W + 5);
    const std::string ph = Spaces(plabAA + 13);

    for (int i = 1; i <= m.AAlength; ++i) {
        const TAtoms& r = Rec(m.AA, i);
        sl.push_back("  " + pd);
        sl.push_back("  " + AlignLeft("Anion", plabAA) + "  qA     mA  " + AlignLeft("Cation", plabAC) +
                     AlignLeft("Site population", pspAC) + " qX     mX   Δqij");
        sl.push_back(" ");
        // The first row goes to the first ligand whose portion is positive and above kNoPortion;
        // ligands before it are not shown at all. When no ligand qualifies, start stays 1, so each
        // anion still gets its heading row.
        int start = 1;
        for (int j = 1; j <= r.Coor; ++j)
            if (r.deltaQa[j] > kNoPortion) {
                start = j;
                break;
            }
        for (int j = start; j <= r.Coor; ++j) {
            // The population column belongs to the cation giving the portion, so it is found
            // through LigandSite on side 1.
            const std::string tail = AlignLeft(Star(r.BondingAtoms[j]), plabAC) +
                                     AlignLeft(Rec(m.AC, LigandSite(m, 1, r, j)).symbol, pspAC) +
                                     AlignLeft(F3(r.BondCharge[j]), 8) + AlignLeft(I(r.BondMult[j]), 4) +
                                     F4(r.deltaQa[j]);
            // Rows after the first are kept only when the portion exceeds kNoPortion in absolute
            // value, so a tiny negative portion is left out too.
            if (j == start)
                sl.push_back("  " + AlignLeft(r.Atomlabel, plabAA) + AlignLeft(F3(r.effcharge), 9) +
                             AlignLeft(I(r.Multiplicity), 4) + tail);
            else if (std::fabs(r.deltaQa[j]) > kNoPortion)
                sl.push_back("  " + ph + tail);
        }
        sl.push_back("  " + pd);
        // The sum is printed negated; Unsigned0 stops a sum that rounds to zero from reading as
        // -0.0000.
        sl.push_back(AlignRight("QA(" + r.Atomlabel + "): " + Unsigned0(F4(-r.QA)), plabAC + plabAA + pspAC + 33));
        sl.push_back(" ");
        sl.push_back(" ");
    }
}

// Anion-centred: for each cation, the portions it receives from its anions.
void AnionChargesSection(const Model& m, const ReportLayout& layout, ReportLines& sl) {
    const TextLengths& l = layout.lengths;
    const int plabAA = std::max(8, l.labelAA + 2);
    const int pspAA = std::max(17, l.symAA + 2);
    const int plabAC = std::max(7, l.labelAC + 2);
    const int W = plabAA + pspAA + plabAC + 26;
    const std::string pd = Hyphens(W + 4);
    const std::string ph = Spaces(plabAC + 11);

    for (int i = 1; i <= m.AClength; ++i) {
        const TAtoms& r = Rec(m.AC, i);
        sl.push_back("  " + pd);
        sl.push_back("  " + AlignLeft("Cation", plabAC) + " qX    mX  " + AlignLeft("Anion", plabAA) +
                     AlignLeft("Site population", pspAA) + "  qA    mA   Δqij");
        sl.push_back(" ");
        // This follows the same rule as the cation-centred section, except that start takes the
        // first portion above kNoPortion in absolute value, so a negative portion can open the
        // list.
        int start = 1;
        for (int j = 1; j <= r.Coor; ++j)
            if (std::fabs(r.deltaQa[j]) > kNoPortion) {
                start = j;
                break;
            }
        for (int j = start; j <= r.Coor; ++j) {
            const std::string tail = AlignLeft(Star(r.BondingAtoms[j]), plabAA) +
                                     AlignLeft(Rec(m.AA, LigandSite(m, 2, r, j)).symbol, pspAA) +
                                     AlignLeft(F3(r.BondCharge[j]), 8) + AlignRight(I(r.BondMult[j]), 2) +
                                     AlignRight(F4(r.deltaQa[j]), 9);
            if (j == start)
                sl.push_back("  " + AlignLeft(r.Atomlabel, plabAC) + AlignLeft(F3(r.effcharge), 7) +
                             AlignLeft(I(r.Multiplicity), 4) + tail);
            else if (std::fabs(r.deltaQa[j]) > kNoPortion)
                sl.push_back("  " + ph + tail);
        }
        sl.push_back("  " + pd);
        // The figure shown is the cation record's QA negated, printed under the QX label.
        sl.push_back(AlignRight("QX(" + r.Atomlabel + "): " + Unsigned0(F4(-r.QA)), plabAA + plabAC + pspAA + 32));
        sl.push_back(" ");
        sl.push_back(" ");
    }
}

// ----- section III: distribution of the ligands' charges over the centres -----
void LigandChargesSection(const Model& m, const ReportLayout& layout, ReportLines& sl, int ca, bool omit, MessageSink& sink) {
    // ca is the side of the centres. Every row is a bond from one centre to a ligand on the other
    // side, and the ligand's record supplies the population and the QA passed to the ratio column.
    const bool cat = ca == 1;
    const TextLengths& l = layout.lengths;
    const int plabC = std::max(8, (cat ? l.labelAC : l.labelAA) + 2);      // centres
    const int plabL = std::max(7, (cat ? l.labelAA : l.labelAC) + 2);      // ligands
    const int pspL = std::max(17, (cat ? l.symAA : l.symAC) + 2);
    const int W = plabC + plabL + pspL + 42;
    const std::string pd = Hyphens(W + 6);
    // ph covers the centre label plus the 8-wide charge and 4-wide multiplicity columns of the
    // first row.
    const std::string ph = Spaces(plabC + 12);

    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m.Side(ca), i);
        sl.push_back("  " + pd);
        if (cat)
            sl.push_back("  " + AlignLeft("Cation", plabC) + " qX     mX  " + AlignLeft("Anion", plabL) +
                         AlignLeft("Site population", pspL) + "  qA    mA   Δqij    qA/QA     ΔQij");
        else
            sl.push_back("  " + AlignLeft("Anion", plabC) + "  qA    mA  " + AlignLeft("Cation", plabL) +
                         AlignLeft("Site population", pspL) + " qX     mX   Δqij    qX/QX     ΔQij");
        sl.push_back(" ");
        for (int j = 1; j <= r.Coor; ++j) {
            // The first ligand is always printed because it carries the centre's columns; later
            // ligands obey omit.
            if (j > 1 && !Shown(omit, r, j)) continue;
            const int li = LigandSite(m, cat ? 2 : 1, r, j);
            const TAtoms& lig = Rec(m.Other(ca), li);
            // Only in the cation-centred report, a ligand whose QA is exactly 0 is reported
            // through sink. The message names its record number, the centre and the ligand, since
            // that QA is what the qA/QA column is taken against.
            if (cat && lig.QA == 0.0)
                sink.Message("No QA at AA[" + I(li) + "] " + r.Atomlabel + " " + Star(r.BondingAtoms[j]));
            const std::string ratio = RatioText("0.0000", -r.BondCharge[j], lig.QA);
            std::string tail = AlignLeft(Star(r.BondingAtoms[j]), plabL) + AlignLeft(lig.symbol, pspL) +
                               AlignLeft(F3(r.BondCharge[j]), 8);
            // The two views place the multiplicity and Δqij differently, matching their headings.
            // Cation-centred left-aligns the multiplicity in 4 and appends the portion;
            // anion-centred appends the bare multiplicity and right-aligns the portion in 9.
            if (cat)
                tail += AlignLeft(I(r.BondMult[j]), 4) + F4(r.deltaqicat[j]);
            else
                tail += I(r.BondMult[j]) + AlignRight(F4(r.deltaqicat[j]), 9);
            tail += AlignRight(ratio, 9) + AlignRight(F4(r.deltaQx[j]), 9);
            if (j == 1)
                sl.push_back("  " + AlignLeft(r.Atomlabel, plabC) + AlignLeft(F3(r.effcharge), 8) +
                             AlignLeft(I(r.Multiplicity), 4) + tail);
            else
                sl.push_back("  " + ph + tail);
        }
        sl.push_back("  " + pd);
        // Both views print the centre record's QX negated, labelled QX for cations and QA for
        // anions. MAPDLig follows on its own line, aligned to the same right edge.
        sl.push_back(AlignRight((cat ? "QX(" : "QA(") + r.Atomlabel + "): " + Unsigned0(F4(-r.QX)), W + 8));
        sl.push_back(AlignRight("MAPDL: " + F4(r.MAPDLig), W + 8));
        sl.push_back(" ");
        sl.push_back(" ");
    }
}

// ----- sections IVa, IVb: bond valences around the centres of one side -----
// centreCa: whose records are the centres of the table (1 cations, 2 anions).
// narrowHeading: the heading with six spaces between Rij and sij (cation table of the
// anion-centred report).
void BondValenceSection(const Model& m, const ReportLayout& layout, ReportLines& sl, int centreCa, bool narrowHeading) {
    // centreCa picks the centres, and the other side supplies only the ligand labels. Both
    // sections IV use this same table; only the label widths and the heading spacing change.
    const bool cat = centreCa == 1;
    const TextLengths& l = layout.lengths;
    const int plabC = std::max(14, (cat ? l.labelAC : l.labelAA) + 2);
    const int psp = std::max(17, (cat ? l.symAC : l.symAA) + 2);
    const int plabL = std::max(8, (cat ? l.labelAA : l.labelAC) + 2);
    const int W = plabC + psp + plabL + 33;
    const std::string pd = Hyphens(W + (cat ? 1 : 2));
    // ph covers the centre label and population columns plus the charge column, which is 8 wide
    // for cations and 9 for anions, as in the first row.
    const std::string ph = Spaces(plabC + psp + (cat ? 8 : 9));
    const std::string tailHeading = narrowHeading ? " Rij      sij       ERij" : " Rij       sij       ERij";

    for (int i = 1; i <= m.Length(centreCa); ++i) {
        const TAtoms& r = Rec(m.Side(centreCa), i);
        sl.push_back("  " + pd);
        sl.push_back("  " + AlignLeft("Central atom", plabC) + AlignLeft("Site population", psp) +
                     (cat ? " qX     " : "  qA     ") + AlignLeft("Ligand", plabL) + tailHeading);
        sl.push_back(" ");
        // Without bond valence parameters there is nothing to list per bond. One line names
        // RoSearch, then come the ruling and the two blank lines that close every block, so the
        // next centre starts as usual.
        if (!r.HasBVS) {
            sl.push_back("  " + AlignLeft(r.Atomlabel, plabC) + "Ro and b parameters for " + r.RoSearch +
                         " not found. BVS not calculated.");
            sl.push_back("  " + pd);
            sl.push_back(" ");
            sl.push_back(" ");
            continue;
        }
        // Each ligand shows its distance, its bond valence deltaBVS and ExpDist, all with four
        // decimals.
        for (int j = 1; j <= r.Coor; ++j) {
            const std::string tail = AlignLeft(Star(r.BondingAtoms[j]), plabL) + AlignLeft(F4(r.Dist[j]), 10) +
                                     AlignLeft(F4(r.deltaBVS[j]), 10) + F4(r.ExpDist[j]);
            if (j == 1)
                sl.push_back("  " + AlignLeft(r.Atomlabel, plabC) + AlignLeft(r.symbol, psp) +
                             AlignLeft(F3(r.effcharge), cat ? 8 : 9) + tail);
            else
                sl.push_back("  " + ph + tail);
        }
        sl.push_back("  " + pd);
        // The block's last line carries Brown's distortion index deltaR on the left and the bond
        // valence sum right-aligned to the end of the table.
        sl.push_back("  Distortion index (Brown): " + F4(r.deltaR) +
                     AlignRight("BVS(" + r.Atomlabel + "): " + F4(r.BVS), W - (cat ? 41 : 40)));
        sl.push_back(" ");
        sl.push_back(" ");
    }
}

// ----- section V: synopsis -----

// Row of the first synopsis table (centres of the view).
std::string CentreSynopsisRow(const TAtoms& r, const std::string& bonds, int plab, int psp, int pba) {
    // QX is printed negated, and -effcharge and QX are passed to RatioText for the qX/QX column.
    // With effcharge 2.000 and QX -1.950, the charge columns read 2.000 and 1.950.
    return "  " + AlignLeft(r.Atomlabel, plab) + AlignLeft(r.symbol, psp) + AlignLeft(bonds, pba) +
           AlignRight(I(r.Coor), 2) + AlignRight(F3(r.ECoN), 9) + AlignRight(F3(r.EDEV), 9) +
           AlignRight(F3(r.effcharge), 9) + AlignRight(F3(-r.QX), 9) +
           AlignRight(RatioText("0.000", -r.effcharge, r.QX), 9) + AlignRight(F3(r.MAPDLig), 9) +
           AlignRight(Beta(r), 9);
}

// Row of the second synopsis table (the atoms of the other side).
std::string LigandSynopsisRow(const TAtoms& r, const std::string& bonds, int plab, int psp, int pba) {
    // Atoms of the other side show no CN, ECoN, EDEV or MAPDL. Their total is QA, printed negated
    // like QX above, and their ratio column is taken against QA.
    return "  " + AlignLeft(r.Atomlabel, plab) + AlignLeft(r.symbol, psp) + AlignLeft(bonds, pba) +
           AlignRight(F3(r.effcharge), 6) + AlignRight(F3(-r.QA), 9) +
           AlignRight(RatioText("0.000", -r.effcharge, r.QA), 9) + AlignRight(Beta(r), 9);
}

// Section V of the cation-centred detailed report. Cations are listed first with their bond lists
// from layout.Bonds(1, i), then anions with layout.Bonds(2, i). Each table is closed by the MAPD
// of the charges and the MAPD of the bond valence sums (n/a when NoBVS), and the GII comes last.
void CatSynopsisSection(const Model& m, const ReportLayout& layout, ReportLines& sl) {
    const int plabAC = std::max(8, layout.lengths.labelAC + 2);
    const int pspAC = std::max(17, layout.lengths.symAC + 2);
    const int pbaAC = std::max(15, layout.lengths.bondAC + 2);
    const int W = plabAC + pspAC + pbaAC + 45;
    std::string pd = Hyphens(W + 21);
    // The synopsis title is emitted here rather than by DetCatList, which prints only titles 0 to
    // 4.
    sl.push_back(Title(ReportKind::DetailedCation, 5));
    SynopsisHeader(sl, pd, 1, true);
    sl.push_back("  " + AlignLeft("Cation", plabAC) + AlignLeft("Site population", pspAC) +
                 AlignLeft("Bonding atoms", pbaAC) + "CN    ECoN     EDEV     qX       QX       qX/QX    MAPDL     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AClength; ++i) sl.push_back(CentreSynopsisRow(Rec(m.AC, i), layout.Bonds(1, i), plabAC, pspAC, pbaAC));
    sl.push_back("  " + pd + "   ");
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQXCC) + "%", W - 5) +
                 AlignRight(m.NoBVS ? std::string(" n/a ") : F2(m.devBVSC) + "%", 27));
    sl.push_back(" ");

    const int plabAA = std::max(7, layout.lengths.labelAA + 2);
    const int pspAA = std::max(17, layout.lengths.symAA + 2);
    const int pbaAA = std::max(15, layout.lengths.bondAA + 2);
    const int W2 = plabAA + pspAA + pbaAA + 26;
    pd = Hyphens(W2 + 8);
    sl.push_back("  " + pd + "   ");
    sl.push_back(" ");
    sl.push_back("  " + AlignLeft("Anion", plabAA) + AlignLeft("Site population", pspAA) +
                 AlignLeft("Bonding atoms", pbaAA) + " qA       QA       qA/QA     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AAlength; ++i) sl.push_back(LigandSynopsisRow(Rec(m.AA, i), layout.Bonds(2, i), plabAA, pspAA, pbaAA));
    sl.push_back("  " + pd);
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQACC) + "%", W2 - 9) +
                 AlignRight(m.NoBVS ? std::string(" n/a ") : F2(m.devBVSA) + "%", 18));
    sl.push_back(" ");
    sl.push_back(AlignRight(GiiText(m), W2 + 13));
    sl.push_back("  " + pd);
}

void AnSynopsisSection(const Model& m, const ReportLayout& layout, ReportLines& sl) {
    // Unlike the other widths, this one is not a max. Labels shorter than 5 give 8, a label of 5
    // gives 7, and a label of 6 gives 8.
    const int plabAA = layout.lengths.labelAA < 5 ? 8 : layout.lengths.labelAA + 2;
    const int pspAA = std::max(17, layout.lengths.symAA + 2);
    const int pbaAA = std::max(15, layout.lengths.bondAA + 2);
    const int W = plabAA + pspAA + pbaAA + 45;
    std::string pd = Hyphens(W + 20);
    sl.push_back(Title(ReportKind::DetailedAnion, 5));
    SynopsisHeader(sl, pd, 2, true);
    sl.push_back("  " + AlignLeft("Anion", plabAA) + AlignLeft("Site population", pspAA) +
                 AlignLeft("Bonding atoms", pbaAA) + "CN    ECoN     EDEV     qA       QA       qA/QA    MAPDL     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AAlength; ++i) sl.push_back(CentreSynopsisRow(Rec(m.AA, i), layout.Bonds(2, i), plabAA, pspAA, pbaAA));
    sl.push_back("  " + pd);
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQAAC) + "%", W - 5) +
                 AlignRight(m.NoBVS ? std::string("n/a ") : F2(m.devBVSA) + "%", 27));
    sl.push_back(" ");

    const int plabAC = std::max(7, layout.lengths.labelAC + 2);
    const int pspAC = std::max(17, layout.lengths.symAC + 2);
    const int pbaAC = std::max(15, layout.lengths.bondAC + 2);
    const int W2 = plabAC + pspAC + pbaAC + 26;
    pd = Hyphens(W2 + 8);
    sl.push_back("  " + pd);
    sl.push_back(" ");
    // The cation population column is one narrower than pspAC in both the heading and the rows, so
    // the two stay aligned.
    sl.push_back("  " + AlignLeft("Cation", plabAC) + AlignLeft("Site population", pspAC - 1) +
                 AlignLeft("Bonding atoms", pbaAC) + "  qX       QX      qX/QX     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AClength; ++i) sl.push_back(LigandSynopsisRow(Rec(m.AC, i), layout.Bonds(1, i), plabAC, pspAC - 1, pbaAC));
    sl.push_back("  " + pd);
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQXAC) + "%", W2 - 10) +
                 AlignRight(m.NoBVS ? std::string("n/a ") : F2(m.devBVSC) + "%", 18));
    sl.push_back(" ");
    sl.push_back(AlignRight(GiiText(m), W2 + 11));
    sl.push_back("  " + pd);
}

}  // namespace

ReportLines DetCatList(const Model& m, bool omit, MessageSink& sink) {
    ReportLines sl;
    Header(m, sl, false);
    const ReportLayout layout = Getmaxlengths(m, 1);
    sl.push_back(Title(ReportKind::DetailedCation, 0));
    PolyhedraSection(m, layout, sl, 1, omit);
    sl.push_back(Title(ReportKind::DetailedCation, 1));
    CationChargesSection(m, layout, sl);
    sl.push_back(Title(ReportKind::DetailedCation, 2));
    LigandChargesSection(m, layout, sl, 1, omit, sink);
    sl.push_back(Title(ReportKind::DetailedCation, 3));
    // IVa tabulates bond valences around the cations and IVb around the anions; both use the wide
    // heading here.
    BondValenceSection(m, layout, sl, 1, false);
    sl.push_back(Title(ReportKind::DetailedCation, 4));
    BondValenceSection(m, layout, sl, 2, false);
    CatSynopsisSection(m, layout, sl);
    Footer(sl, m.timeelapsed1);
    return sl;
}

// Mirrors DetCatList for the anion-centred view: side 2 as centres, section II from
// AnionChargesSection, IVa around anions and IVb around cations with the narrow heading. The
// footer carries the second elapsed time.
ReportLines DetAnList(const Model& m, bool omit, MessageSink& sink) {
    ReportLines sl;
    Header(m, sl, false);
    const ReportLayout layout = Getmaxlengths(m, 2);
    sl.push_back(Title(ReportKind::DetailedAnion, 0));
    PolyhedraSection(m, layout, sl, 2, omit);
    sl.push_back(Title(ReportKind::DetailedAnion, 1));
    AnionChargesSection(m, layout, sl);
    sl.push_back(Title(ReportKind::DetailedAnion, 2));
    LigandChargesSection(m, layout, sl, 2, omit, sink);
    sl.push_back(Title(ReportKind::DetailedAnion, 3));
    BondValenceSection(m, layout, sl, 2, false);
    sl.push_back(Title(ReportKind::DetailedAnion, 4));
    BondValenceSection(m, layout, sl, 1, true);
    AnSynopsisSection(m, layout, sl);
    Footer(sl, m.timeelapsed2);
    return sl;
}

// The cation-centred summary has no section titles and calls the synopsis header without its
// detail flag. A cation table without population or bond-list columns is followed by an anion
// table, the GII and the footer.
ReportLines ShortCatList(const Model& m) {
    ReportLines sl;
    const ReportLayout layout = Getmaxlengths(m, 1);
    const int plabAC = std::max(8, layout.lengths.labelAC + 2);
    const int W = plabAC + 56;
    std::string pd = Hyphens(W + 10);
    Header(m, sl, false);
    SynopsisHeader(sl, pd, 1, false);
    sl.push_back(AlignLeft("  Cation", plabAC) + "  CN    ECoN     EDEV      qX       QX      qX/QX    MAPDL     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AClength; ++i) {
        const TAtoms& r = Rec(m.AC, i);
        sl.push_back("  " + AlignLeft(r.Atomlabel, plabAC) + AlignRight(I(r.Coor), 2) + AlignRight(F3(r.ECoN), 9) +
                     AlignRight(F3(r.EDEV), 9) + AlignRight(F3(r.effcharge), 9) + AlignRight(F3(-r.QX), 9) +
                     AlignRight(RatioText("0.000", -r.effcharge, r.QX), 9) + AlignRight(F3(r.MAPDLig), 9) +
                     AlignRight(Beta(r), 9));
    }
    sl.push_back("  " + pd);
    // Closes the table with the MAPD of the cation charges and of the cation bond valence sums, or
    // n/a when NoBVS.
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQXCC) + "%", W - 16) +
                 AlignRight(m.NoBVS ? std::string("n/a ") : F2(m.devBVSC) + "%", 27));
    sl.push_back(" ");

    const int plabAA = std::max(7, layout.lengths.labelAA + 2);
    const int W2 = plabAA + 37;
    pd = Hyphens(W2 - 3);
    sl.push_back("  " + pd);
    sl.push_back("  " + AlignLeft("Anion", plabAA) + "  qA       QA      qA/QA     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AAlength; ++i) {
        const TAtoms& r = Rec(m.AA, i);
        sl.push_back("  " + AlignLeft(r.Atomlabel, plabAA) + AlignLeft(F3(r.effcharge), 6) +
                     AlignRight(F3(-r.QA), 9) + AlignRight(RatioText("0.000", -r.effcharge, r.QA), 9) +
                     AlignRight(Beta(r), 9));
    }
    sl.push_back("  " + pd);
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQACC) + "%", plabAA + 17) +
                 AlignRight(m.NoBVS ? std::string("n/a ") : F2(m.devBVSA) + "%", 18));
    sl.push_back(" ");
    sl.push_back(AlignRight(GiiText(m), W2));
    sl.push_back("  " + pd);
    Footer(sl, m.timeelapsed1);
    return sl;
}

// The anion-centred summary is built like ShortCatList with the sides swapped. The centre table
// reads QX and MAPDLig from anion records; the second table reads QA from cation records.
ReportLines ShortAnList(const Model& m) {
    ReportLines sl;
    const ReportLayout layout = Getmaxlengths(m, 2);
    const int plabAA = std::max(8, layout.lengths.labelAA + 2);
    const int W = plabAA + 56;
    std::string pd = Hyphens(W + 10);
    Header(m, sl, false);
    SynopsisHeader(sl, pd, 2, false);
    sl.push_back(AlignLeft("  Anion", plabAA) + "  CN    ECoN     EDEV     qA        QA      qA/QA    MAPDL     BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AAlength; ++i) {
        const TAtoms& r = Rec(m.AA, i);
        // As in the synopsis rows, the QA column shows the anion's QX negated, and the ratio is
        // taken against QX.
        sl.push_back("  " + AlignLeft(r.Atomlabel, plabAA) + AlignRight(I(r.Coor), 2) + AlignRight(F3(r.ECoN), 9) +
                     AlignRight(F3(r.EDEV), 9) + AlignRight(F3(r.effcharge), 9) + AlignRight(F3(-r.QX), 9) +
                     AlignRight(RatioText("0.000", -r.effcharge, r.QX), 9) + AlignRight(F3(r.MAPDLig), 9) +
                     AlignRight(Beta(r), 9));
    }
    sl.push_back("  " + pd);
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQAAC) + "%", W - 16) +
                 AlignRight(m.NoBVS ? std::string("n/a ") : F2(m.devBVSA) + "%", 27));
    sl.push_back(" ");

    const int plabAC = std::max(7, layout.lengths.labelAC + 2);
    const int W2 = plabAC + 37;
    pd = Hyphens(W2 - 1);
    sl.push_back("  " + pd);
    sl.push_back("  " + AlignLeft("Cation", plabAC) + " qX       QX        qX/QX      BVS");
    sl.push_back(" ");
    for (int i = 1; i <= m.AClength; ++i) {
        const TAtoms& r = Rec(m.AC, i);
        // This table left-aligns its columns in fixed widths of 9, 11 and 10, rather than
        // right-aligning them as ShortCatList does.
        sl.push_back("  " + AlignLeft(r.Atomlabel, plabAC) + AlignLeft(F3(r.effcharge), 9) +
                     AlignLeft(F3(-r.QA), 11) + AlignLeft(RatioText("0.000", -r.effcharge, r.QA), 10) + Beta(r));
    }
    sl.push_back("  " + pd);
    sl.push_back(AlignRight("MAPD: " + F2(m.DevQXAC) + "%", plabAC + 16) +
                 AlignRight(m.NoBVS ? std::string("n/a ") : F2(m.devBVSC) + "%", 21));
    sl.push_back(" ");
    sl.push_back(AlignRight(GiiText(m), W2 + 3));
    sl.push_back("  " + pd);
    Footer(sl, m.timeelapsed2);
    return sl;
}

}  // namespace quarzel
