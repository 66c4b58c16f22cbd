// Report frame: report kinds, line assembly, common header and footer, legends, column measurements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// A report is a list of lines, UTF-8, without line ends.
using ReportLines = std::vector<std::string>;

// ----- report kinds -----
// The eight reports: charge distribution or polyhedron geometry, cation- or anion-centred,
// detailed or summary. The numbers 1..8 are how the Python module names them (ReportNumber,
// ReportKindFromNumber); everything else passes the kind.
enum class ReportKind {
    DetailedCation = 1,
    SummaryCation,
    DetailedAnion,
    SummaryAnion,
    GeometryDetailedCation,
    GeometrySummaryCation,
    GeometryDetailedAnion,
    GeometrySummaryAnion,
};
inline constexpr ReportKind kAllReportKinds[] = {
    ReportKind::DetailedCation,         ReportKind::SummaryCation,         ReportKind::DetailedAnion,
    ReportKind::SummaryAnion,           ReportKind::GeometryDetailedCation, ReportKind::GeometrySummaryCation,
    ReportKind::GeometryDetailedAnion,  ReportKind::GeometrySummaryAnion};

constexpr int ReportNumber(ReportKind k) { return static_cast<int>(k); }
// The kind numbered n, or nullopt for a number outside 1..8.
constexpr std::optional<ReportKind> ReportKindFromNumber(int n) {
    if (n < 1 || n > 8) return std::nullopt;
    return static_cast<ReportKind>(n);
}
constexpr bool IsGeometryReport(ReportKind k) { return ReportNumber(k) >= 5; }
constexpr bool IsAnionCentred(ReportKind k) { return (ReportNumber(k) - 1) % 4 >= 2; }
constexpr bool IsDetailedReport(ReportKind k) { return ReportNumber(k) % 2 == 1; }
// The kind of the given subject (charge distribution or geometry), view and detail.
constexpr ReportKind MakeReportKind(bool geometry, bool anionCentred, bool detailed) {
    return static_cast<ReportKind>((geometry ? 5 : 1) + (anionCentred ? 2 : 0) + (detailed ? 0 : 1));
}

// Autosave suffix of a kind ("-CC-D.out" ... "-AC-S.pol").
std::string ReportSuffix(ReportKind kind);
// File an autosaved report of this kind goes to: OutPath + Title + suffix.
std::string AutosavePath(const Model& m, ReportKind kind);

// ----- line assembly -----
// Width of a text in characters (UTF-8 code points), as the column alignment counts it.
int TextWidth(std::string_view s);
// s right-aligned (spaces before) / left-aligned (spaces after) in w characters; never truncated.
std::string AlignRight(std::string_view s, int w);
std::string AlignLeft(std::string_view s, int w);
std::string Spaces(int n);
std::string Hyphens(int n);
// Fixed-decimal number texts with "." whatever the locale: "0.00", "0.000", "0.0000".
std::string F2(double v);
// Fixed three or four decimals; "n/a" for a value that could not be computed (NaN).
std::string F3(double v);
std::string F4(double v);
// num / den with the given pattern, or "n/a" when den is zero (a received charge of zero).
std::string RatioText(const std::string& pattern, double num, double den);

// ----- common blocks -----
// The iteration line of the header ("  Iterations: n (... method)"); "" when iterations is 0.
std::string IterationMethod(const Model& m);
// Common header. The formula and charge-balance block is left out when geometryReport is true
// (the polyhedron-geometry reports).
void Header(const Model& m, ReportLines& sl, bool geometryReport);
// "  Elapsed time: t seconds" and " ".
void Footer(ReportLines& sl, double timelapse);
// Legend of a charge-distribution synopsis; ca = 1 cation-centred, other anion-centred.
// detailed = true adds the charge-contribution line (detailed reports only).
void SynopsisHeader(ReportLines& sl, const std::string& dashed, int ca, bool detailed);
// Legend of a polyhedron-geometry synopsis; detailed = true adds the centroid and vector lines.
void BondsSynopsisHeader(ReportLines& sl, const std::string& dashed, bool detailed);

// ----- bond strings and longest texts -----
// Ligand list of a record with the charge-contribution marks: label, (label) below 0.1,
// [label] below 0.01. centreOfView selects deltaQx (centres of the view) or deltaQa (the others).
std::string BondString(const TAtoms& rec, bool centreOfView);

// Longest label, site population and bond string of each side, in characters.
struct TextLengths {
    int labelAC = 0, symAC = 0, bondAC = 0;
    int labelAA = 0, symAA = 0, bondAA = 0;
};
// Measures without writing anything (bond strings built as Getmaxlengths builds them).
TextLengths MeasureTexts(const Model& m, int ca);
// The layout of a charge-distribution report of one view: the six longest texts and the ligand
// string of every asymmetric-unit record (BondString with the record as a centre of the view or
// not). Computed by the report from the model; nothing is stored.
struct ReportLayout {
    TextLengths lengths;
    std::vector<std::string> bondsAC, bondsAA;  // [i] for record i; element 0 unused
    const std::string& Bonds(int side, int i) const {
        return (side == 1 ? bondsAC : bondsAA).at(static_cast<std::size_t>(i));
    }
};
// ca = 1 cation-centred view, other anion-centred.
ReportLayout Getmaxlengths(const Model& m, int ca);

// ----- dispatch -----
// Builds the report of the given kind. The detailed charge-distribution reports leave out
// zero-weight bonds when m.Omit is true. The geometry kinds come from the polyhedron-geometry
// reports; while those are not part of the build they give an empty list.
ReportLines LoadResults(const Model& m, ReportKind kind, MessageSink& sink);

// ----- section list -----
// Items of the section list of a report kind (six for the detailed kinds; none for summaries).
std::vector<std::string> SectionItems(ReportKind kind);
// The title text searched for in the report: the item from its 7th character on.
std::string SectionSearchText(const std::string& item);
// Index of the first report line that contains the section's title text, or -1.
int FindSection(const ReportLines& report, const std::string& item);

}  // namespace quarzel
