// Charge-distribution reports: detailed and summary, cation- and anion-centred.
#pragma once

#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "report/results.hpp"

namespace quarzel {

// Detailed cation-centred report (kind 1). omit = true leaves out zero-weight bonds (weight
// 0.001 or less) in sections I and III. A ligand anion that received no charge (QA 0) gets
// "n/a" as its qA/QA ratio and a message naming both atoms.
ReportLines DetCatList(const Model& m, bool omit, MessageSink& sink);
// Detailed anion-centred report (kind 3).
ReportLines DetAnList(const Model& m, bool omit, MessageSink& sink);
// Summary cation-centred report (kind 2).
ReportLines ShortCatList(const Model& m);
// Summary anion-centred report (kind 4).
ReportLines ShortAnList(const Model& m);

}  // namespace quarzel
