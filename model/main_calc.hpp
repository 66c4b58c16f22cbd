// The calculation pipeline: one call runs every stage on a loaded model.
#pragma once

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Runs a whole calculation in the direction of m.ShowCations. Returns false when the distance
// search found an impossible polyhedron (its message has gone to sink); the model is then marked
// not calculated so that no report is built from half-cleared records.
bool Calculate(Model& m, MessageSink& sink);

}  // namespace quarzel
