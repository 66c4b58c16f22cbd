// The steps of a run above the stages: read (and expand), calculate, geometry. Each step takes
// its inputs explicitly; callers (command line, desktop program, Python) load the bond-valence
// table once and pass it in.
#pragma once

#include <string>

#include "charge/bond_valence.hpp"
#include "input/cif_reader.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "model/status.hpp"

namespace quarzel {

// Every step returns the status of the stages it ran: on failure the message the user must see,
// which has also gone to sink. An exception escaping a stage is caught here, at the boundary of
// the core, and becomes such a message.

// Step 1: reads the CIF file at path and expands its asymmetric unit to the cell. On success the
// new structure replaces the one in m (settings and input options are kept); on failure m is
// unchanged and the message has gone to sink.
Status ReadStructure(Model& m, const std::string& path, MessageSink& sink, const ReaderLimits& limits = {});

// The distance search alone (what the bond-type and per-centre thresholds are chosen from).
Status SearchDistances(Model& m, MessageSink& sink);

// Step 2: the whole calculation in the direction of m.ShowCations, with the given bond-valence
// table. Fails when the distance search found an impossible polyhedron or the table is
// needed and not usable (the message has gone to sink); the model is then marked not calculated
// so that no report is built from half-cleared records.
Status Calculate(Model& m, const BVParmTable& table, MessageSink& sink);

// Step 3: polyhedron geometry of the current direction on the last calculation; fails when the
// face search overflowed.
Status Geometry(Model& m, MessageSink& sink);

}  // namespace quarzel
