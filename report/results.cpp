// Report frame: report kinds, line assembly, common header and footer, legends, column measurements.
#include "report/results.hpp"


#include <algorithm>
#include <cmath>

#include "model/text_helpers.hpp"
#include "report/charge_report.hpp"

#if __has_include("report/pol_report.hpp")
#include "report/pol_report.hpp"
// With the polyhedron-geometry header present, LoadResults sends the four geometry kinds to
// LoadPolGeomResults; without it those kinds give an empty list.
#define QUARZEL_HAVE_POL_REPORT 1
#else
#define QUARZEL_HAVE_POL_REPORT 0
#endif

namespace quarzel {

// ----- report kinds -----

std::string ReportSuffix(ReportKind kind) {
    // Indexed directly by ReportNumber, so entry 0 only fills the slot before the enum's first
    // value 1. For example, SummaryAnion is 4 and gives "-AC-S.out", and GeometryDetailedCation is
    // 5 and gives "-CC-D.pol". The order must follow the enum.
    static constexpr const char* kSuffixes[9] = {"",          "-CC-D.out", "-CC-S.out",
                                                 "-AC-D.out", "-AC-S.out", "-CC-D.pol",
                                                 "-CC-S.pol", "-AC-D.pol", "-AC-S.pol"};
    return kSuffixes[ReportNumber(kind)];
}

// Plain concatenation with no separator added, so any folder separator must already end OutPath:
// OutPath "out/", Title "quartz" and SummaryCation give "out/quartz-CC-S.out".
std::string AutosavePath(const Model& m, ReportKind kind) { return m.OutPath + m.Title + ReportSuffix(kind); }

// ----- line assembly -----

int TextWidth(std::string_view s) {
    // Bytes of the form 10xxxxxx continue a code point and are skipped, so "Å" (two bytes) counts
    // 1 and "ΔqA" counts 3. Every code point counts as one column, whatever its display width.
    int n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;  // count lead bytes only: one per code point
    return n;
}

// Negative counts clamp to zero, which keeps AlignRight and AlignLeft from truncating: a text
// wider than its field comes back without padding.
std::string Spaces(int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), ' '); }
std::string Hyphens(int n) { return std::string(static_cast<std::size_t>(std::max(0, n)), '-'); }

// AlignRight("IVa.", 5) pads one space to give " IVa."; AlignLeft("Si:O", 10) appends six spaces.
std::string AlignRight(std::string_view s, int w) { return Spaces(w - TextWidth(s)) + std::string(s); }
std::string AlignLeft(std::string_view s, int w) { return std::string(s) + Spaces(w - TextWidth(s)); }

std::string F2(double v) { return FF("0.00", v); }
// A value that could not be computed (NaN, e.g. a sphere fit without a unique centre) reads "n/a".
std::string F3(double v) { return std::isnan(v) ? "n/a" : FF("0.000", v); }
std::string F4(double v) { return std::isnan(v) ? "n/a" : FF("0.0000", v); }

// Only an exactly zero denominator gives "n/a". Any other value is divided and formatted with the
// pattern, so pattern "0.00" with 3 and 2 is FF applied to 1.5.
std::string RatioText(const std::string& pattern, double num, double den) {
    if (den == 0.0) return "n/a";
    return FF(pattern, num / den);
}

// ----- common blocks -----

namespace {

// A cell parameter re-formatted to four decimals; a text that is no number is shown as read.
std::string CellText(const std::string& v) {
    // FormatString throws ConversionError for text it cannot read as a number. Catching it keeps
    // the cell line whole and shows that value exactly as read.
    try {
        return FormatString(v, "0.0000");
    } catch (const ConversionError&) {
        return v;
    }
}

// The program line sits at indent kProgramLineIndent, and its character width is the span Centred
// centres the credit lines within.
constexpr const char* kProgramLine =
    "Program for computing charge distributions and bond valence sums in crystal structures";
constexpr const char* kAuthorLine = "Quarzel developers";
constexpr const char* kInstitutionLine = "Open-source crystal chemistry";
constexpr int kProgramLineIndent = 8;

// A credit line centred under the program line.
std::string Centred(const std::string& text) {
    // The width difference is halved with integer division. The program line is 86 characters, so
    // the 18-character author line gets 8 + 34 = 42 spaces and the 29-character institution line
    // gets 8 + 28 = 36. A text longer than 86 gives a smaller indent, and Spaces clamps a negative
    // one to none.
    int indent = kProgramLineIndent + (TextWidth(kProgramLine) - TextWidth(text)) / 2;
    return Spaces(indent) + text;
}

}  // namespace

// Empty for zero iterations; otherwise the count plus the method chosen by the settings' ChardiIT
// flag. For example, 3 iterations with ChardiIT false read "  Iterations: 3 (Quarzel method)".
std::string IterationMethod(const Model& m) {
    if (m.iterations == 0) return "";
    return "  Iterations: " + std::to_string(m.iterations) +
           (CalculationSettings(m).ChardiIT ? " (CHARDI2015 method)" : " (Quarzel method)");
}

void Header(const Model& m, ReportLines& sl, bool geometryReport) {
    // Two spaces and 96 hyphens; the same rule closes the title block.
    const std::string rule = "  " + Hyphens(96);
    sl.push_back(rule);
    sl.push_back(" ");
    sl.push_back(Spaces(43) + "Q u a r z e l");
    sl.push_back(Spaces(kProgramLineIndent) + kProgramLine);
    sl.push_back(" ");
    sl.push_back(Centred(kAuthorLine));
    sl.push_back(Centred(kInstitutionLine));
    sl.push_back(" ");
    sl.push_back(Spaces(32) + "version 1 release 7, November 2021");
    sl.push_back(rule);
    sl.push_back(" ");
    sl.push_back("  Input file: " + m.Title + ".cif");
    sl.push_back(" ");
    sl.push_back("  a: " + CellText(m.a) + "  b: " + CellText(m.b) + "  c: " + CellText(m.c) +
                 "  alpha: " + CellText(m.alpha) + "  beta: " + CellText(m.beta) +
                 "  gamma: " + CellText(m.gamma));
    sl.push_back(" ");
    sl.push_back("  Space group: " + m.spacegroup);
    if (m.OxidationAssigned) {
        // The states the file did not give, found from bond valence sums (--oxidation auto).
        std::string assigned;
        // Only sites whose source is "assigned" are listed, comma-separated, with the state
        // rounded to the nearest integer and the sign written after the magnitude: 1.96 reads
        // "2+", -2.0 reads "2-" and 0.3 reads "0". With no such site the line ends after the
        // colon.
        for (const Model::SiteOxidation& o : m.OxidationStates) {
            if (o.source != "assigned") continue;
            const long q = std::lround(o.state);
            assigned += (assigned.empty() ? "" : ", ") + o.label + " " +
                        (q == 0 ? std::string("0") : std::to_string(std::labs(q)) + (q > 0 ? "+" : "-"));
        }
        sl.push_back("  Oxidation states assigned from bond valence sums: " + assigned);
    }

    if (!geometryReport) {
        sl.push_back(" ");
        sl.push_back("  Structure-derived formula: " + m.StructureFormula);
        // The positive total and the relative error go through fabs, so both print without a sign;
        // the negative total is printed as stored.
        sl.push_back("  Overall charge balance:    " + F3(std::fabs(m.StrPosCharge)) + ":" +
                     F3(m.StrNegCharge) + "    Relative charge error: " + F3(std::fabs(m.EV)) + "%");
        sl.push_back(" ");
        sl.push_back("  CD-derived formula:        " + m.ChargeFormula);
        sl.push_back("  BVS-derived formula:       " + (m.NoBVS ? std::string("n/a") : m.BVSFormula));
        sl.push_back(" ");
        // The iteration line and its blank spacer come only with nonzero iterations, so the empty
        // text IterationMethod gives for zero is never pushed.
        if (m.iterations != 0) {
            sl.push_back(IterationMethod(m));
            sl.push_back(" ");
        }
    }

    // The thresholds the shown polyhedra were built with.
    const Settings& set = CalculationSettings(m);
    // Option 0 gives one global radius, plus a hydrogen radius when the structure has hydrogen.
    // Option 1 gives a table of per-pair thresholds and option 2 a single note. Any other value
    // adds no threshold lines.
    switch (set.ThresOption) {
        case 0:
            sl.push_back("  Global coordination radius threshold: " + F3(set.MaxR) + " Å");
            if (m.IsHydrogen)
                sl.push_back("  Hydrogen coordination radius threshold:  " + F3(set.MaxH) + " Å");
            break;
        case 1: {
            sl.push_back("  Coordination radius thresholds:");
            // The pair field is sized on the keys as stored, parentheses included.
            int longest = 0;
            for (int z = 1; z <= kMaxBondTypes; ++z) {
                const auto& row = set.MaxBondLengths[z];
                longest = std::max(longest, TextWidth(row[1]) + TextWidth(row[2]));
            }
            const int w = longest + 3;
            // The second pass prints the rows whose first key is non-empty, skipping gaps rather
            // than stopping at them. The threshold text row[3] is right-aligned in 6 characters
            // before " Å".
            for (int z = 1; z <= kMaxBondTypes; ++z) {
                const auto& row = set.MaxBondLengths[z];
                if (row[1].empty()) continue;
                sl.push_back("  " + AlignLeft(ElimPara(row[1]) + ":" + ElimPara(row[2]), w) + "-   " +
                             AlignRight(row[3], 6) + " Å");
            }
            break;
        }
        case 2:
            sl.push_back("  Coordination polyhedra built on polyhedron specific thresholds.");
            break;
        default:
            break;
    }
    // These notes follow whichever threshold option is set, including option values that print no
    // threshold lines.
    if (set.NearestLimit) sl.push_back("  Coordination limited by the distance to the nearest central atom.");
    if (set.ExZeroW) sl.push_back("  Zero-weight bonds excluded from coordination.");
    // Closes the header with a line of two spaces.
    sl.push_back("  ");
}

// Three decimals; a NaN time reads "n/a" through F3.
void Footer(ReportLines& sl, double timelapse) {
    sl.push_back("  Elapsed time: " + F3(timelapse) + " seconds");
    sl.push_back(" ");
}

// The dashed rule frames the legend above and below, the closing one with two trailing spaces.
// With ca == 1 the cation pair QX/qX comes before the anion pair and MAPDL is worded on QA; any
// other ca reverses both.
void SynopsisHeader(ReportLines& sl, const std::string& dashed, int ca, bool detailed) {
    sl.push_back("  " + dashed);
    if (detailed) sl.push_back("  Charge contributions: ()<0.1; []<0.01");
    sl.push_back("  CN       - Coordination number");
    sl.push_back("  ECoN     - Effective coordination number");
    sl.push_back("  EDEV     - Deviation of ECoN from CNR");
    const char* cationLines[2] = {"  QX       - Charge received by cations",
                                  "  qX       - Oxidation number of cations"};
    const char* anionLines[2] = {"  QA       - Charge received by anions",
                                 "  qA       - Oxidation number of anions"};
    const char* const* first = ca == 1 ? cationLines : anionLines;
    const char* const* second = ca == 1 ? anionLines : cationLines;
    sl.push_back(first[0]);
    sl.push_back(first[1]);
    sl.push_back(second[0]);
    sl.push_back(second[1]);
    sl.push_back("  BVS      - Bond valence sum");
    if (ca == 1) {
        sl.push_back("  MAPDL    - Mean absolute percentage deviation of QA for local ligands");
        sl.push_back("  MAPD     - Mean absolute percentage deviation of QX, QA and BVS");
    } else {
        sl.push_back("  MAPDL    - Mean absolute percentage deviation of QX for local ligands");
        sl.push_back("  MAPD     - Mean absolute percentage deviation of QA, QX and BVS");
    }
    sl.push_back("  " + dashed + "  ");
}

// Same frame as SynopsisHeader. Only the detailed form adds the centroid coordinate and vector
// component lines.
void BondsSynopsisHeader(ReportLines& sl, const std::string& dashed, bool detailed) {
    sl.push_back("  " + dashed);
    sl.push_back("  CN         - Coordination number");
    sl.push_back("  AV         - Average distance");
    sl.push_back("  AVsd       - Standard deviation of distances");
    if (detailed) {
        sl.push_back("  Xo,Yo,Zo   - Coordinates of centroid");
        sl.push_back("  I,J,K      - Components of vector between central atom and centroid");
    }
    sl.push_back("  Δ          - Displacement of central atom from centroid");
    sl.push_back("  SRad       - Radius of least-squares fitted circumsphere");
    sl.push_back("  SVol       - Volume of least-squares fitted circumsphere");
    sl.push_back("  SAVsd      - Standard deviation of distances to centroid");
    sl.push_back("  LEcc,VEcc  - Linear and volume-based eccentricity");
    sl.push_back("  LSph,VSph  - Linear and volume-based sphericity");
    sl.push_back("  PVol       - Volume of coordination polyhedron");
    sl.push_back("  IPVol      - Volume of ideal coordination polyhedron");
    sl.push_back("  PDist      - Polyhedron volume distortion");
    sl.push_back("  ΔR         - Distortion indexes - (Ba)ur, (Br)own");
    sl.push_back("  EDEV       - Deviation of ECoN from CNR");
    sl.push_back("  " + dashed + "  ");
}

// ----- bond strings and longest texts -----

namespace {
// Limits of the charge-contribution marks of the bond strings.
constexpr double kMajorContribution = 0.1;   // at least: written plain
constexpr double kMinorContribution = 0.01;  // at least: in parentheses; below: in brackets
}  // namespace

// Walks ligands 1..Coor in order and marks each by its absolute charge contribution: deltaQx for a
// centre of the view, deltaQa otherwise. With Star giving labels L1, L2, L3 and contributions
// 0.25, -0.05, 0.004, the result is "L1,(L2),[L3]". Exactly 0.1 is written plain, exactly 0.01 in
// parentheses, and a record with Coor 0 gives "".
std::string BondString(const TAtoms& rec, bool centreOfView) {
    std::string s;
    for (int j = 1; j <= rec.Coor; ++j) {
        const std::string label = Star(rec.BondingAtoms[j]);
        const double d = std::fabs(centreOfView ? rec.deltaQx[j] : rec.deltaQa[j]);
        if (d >= kMajorContribution)
            s += label + ",";
        else if (d >= kMinorContribution)
            s += "(" + label + "),";
        else
            s += "[" + label + "],";
    }
    // Drops the trailing comma; an empty string stays empty.
    if (!s.empty()) s.pop_back();
    return s;
}

namespace {

struct SideLengths {
    int label = 0, sym = 0, bond = 0;
};

// Records are 1-based with entry 0 unused, so the loop runs 1..n, and an n of 0 or less leaves
// every width at 0. Each width is a separate maximum over the side's records.
SideLengths MeasureSide(const Records& recs, int n, bool centreOfView) {
    SideLengths l;
    for (int i = 1; i <= n; ++i) {
        const TAtoms& r = recs[static_cast<std::size_t>(i)];
        l.sym = std::max(l.sym, TextWidth(r.symbol));
        l.bond = std::max(l.bond, TextWidth(BondString(r, centreOfView)));
        l.label = std::max(l.label, TextWidth(r.Atomlabel));
    }
    return l;
}

// Positional aggregate initialisation: the order must match TextLengths' members, cation side
// label, sym and bond, then the anion side.
TextLengths Combine(const SideLengths& ac, const SideLengths& aa) {
    return {ac.label, ac.sym, ac.bond, aa.label, aa.sym, aa.bond};
}

}  // namespace

// In the cation-centred view (ca == 1) the cation records are the centres of the view and use
// deltaQx, while the anion records use deltaQa. Any other ca swaps the roles, as Getmaxlengths
// does.
TextLengths MeasureTexts(const Model& m, int ca) {
    const bool cationCentred = ca == 1;
    return Combine(MeasureSide(m.AC, m.AClength, cationCentred), MeasureSide(m.AA, m.AAlength, !cationCentred));
}

ReportLayout Getmaxlengths(const Model& m, int ca) {
    const bool cationCentred = ca == 1;
    // Builds n + 1 strings with element 0 left empty, so ReportLayout::Bonds(side, i) can index by
    // record number. An index past n makes its at() throw std::out_of_range.
    auto strings = [](const Records& recs, int n, bool centreOfView) {
        std::vector<std::string> s(static_cast<std::size_t>(n) + 1);
        for (int i = 1; i <= n; ++i) s[static_cast<std::size_t>(i)] = BondString(recs[static_cast<std::size_t>(i)], centreOfView);
        return s;
    };
    ReportLayout l;
    l.bondsAC = strings(m.AC, m.AClength, cationCentred);
    l.bondsAA = strings(m.AA, m.AAlength, !cationCentred);
    // MeasureTexts rebuilds the same bond strings with the same view flags, so the measured widths
    // match the stored strings.
    l.lengths = MeasureTexts(m, ca);
    return l;
}

// ----- dispatch -----

ReportLines LoadResults(const Model& m, ReportKind kind, MessageSink& sink) {
    // Only the detailed charge-distribution reports take m.Omit and the sink; the summaries need
    // neither. A value outside the eight kinds falls to default and gives an empty report.
    switch (kind) {
        case ReportKind::DetailedCation: return DetCatList(m, m.Omit, sink);
        case ReportKind::SummaryCation: return ShortCatList(m);
        case ReportKind::DetailedAnion: return DetAnList(m, m.Omit, sink);
        case ReportKind::SummaryAnion: return ShortAnList(m);
        case ReportKind::GeometryDetailedCation:
        case ReportKind::GeometrySummaryCation:
        case ReportKind::GeometryDetailedAnion:
        case ReportKind::GeometrySummaryAnion:
#if QUARZEL_HAVE_POL_REPORT
            return LoadPolGeomResults(m, kind);
#else
            return {};  // the polyhedron-geometry reports are not part of this build
#endif
        default: return {};
    }
}

// ----- section list -----

namespace {
// Titles FindSection searches for. Each section III variant differs from its section II
// counterpart only in writing ΔQij with a capital Q.
constexpr const char* kSectionI = "POLYHEDRA, SUBPOLYHEDRA - HSPj, DISTANCES - Rij, BOND WEIGHTS - wij, ECoN";
constexpr const char* kCationCharges = "DISTRIBUTION OF CATION CHARGES - Δqij AND CHARGES RECEIVED BY ANIONS - QA";
constexpr const char* kAnionCharges = "DISTRIBUTION OF ANION CHARGES - Δqij AND CHARGES RECEIVED BY CATIONS - QX";
constexpr const char* kAnionChargesIII = "DISTRIBUTION OF ANION CHARGES - ΔQij AND CHARGES RECEIVED BY CATIONS - QX";
constexpr const char* kCationChargesIII = "DISTRIBUTION OF CATION CHARGES - ΔQij AND CHARGES RECEIVED BY ANIONS - QA";
constexpr const char* kBvsAroundCations =
    "DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND CATIONS";
constexpr const char* kBvsAroundAnions =
    "DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND ANIONS";

// The numeral is right-aligned in five characters and followed by one space, so every title starts
// at the 7th character: "IVa." becomes " IVa. " plus the title. SectionSearchText relies on this
// fixed offset.
std::string Item(const char* numeral, const std::string& title) { return AlignRight(numeral, 5) + " " + title; }
}  // namespace

// The detailed cation and anion lists mirror each other, with sections II, III and IVa/IVb
// swapping the cation and anion titles. Both geometry views share one list, and summary kinds have
// no sections.
std::vector<std::string> SectionItems(ReportKind kind) {
    switch (kind) {
        case ReportKind::DetailedCation:
            return {Item("I.", kSectionI),           Item("II.", kCationCharges),
                    Item("III.", kAnionChargesIII),  Item("IVa.", kBvsAroundCations),
                    Item("IVb.", kBvsAroundAnions),  Item("V.", "SYNOPSIS")};
        case ReportKind::DetailedAnion:
            return {Item("I.", kSectionI),           Item("II.", kAnionCharges),
                    Item("III.", kCationChargesIII), Item("IVa.", kBvsAroundAnions),
                    Item("IVb.", kBvsAroundCations), Item("V.", "SYNOPSIS")};
        case ReportKind::GeometryDetailedCation:
        case ReportKind::GeometryDetailedAnion:
            return {Item("I.", "COORDINATIONS, BOND LENGTHS, CENTROIDS, VOLUMES, DISTORTIONS"),
                    Item("II.", "BOND ANGLES"),
                    Item("III.", "DIHEDRAL ANGLES"),
                    Item("IV.", "INTERLIGAND DISTANCES"),
                    Item("V.", "DISTANCES TO THE NEAREST CENTRAL ATOMS"),
                    Item("VI.", "SYNOPSIS")};
        default: return {};
    }
}

// Drops the 5-character numeral field and its space. An item of six or fewer bytes has no title
// and gives "", which FindSection reports as -1.
std::string SectionSearchText(const std::string& item) { return item.size() > 6 ? item.substr(6) : ""; }

// Linear scan for a substring match, so the first line that contains the title anywhere wins, not
// only a line equal to it.
int FindSection(const ReportLines& report, const std::string& item) {
    const std::string text = SectionSearchText(item);
    if (text.empty()) return -1;
    for (std::size_t i = 0; i < report.size(); ++i)
        if (report[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

}  // namespace quarzel
