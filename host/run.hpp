// A calculation as a program runs it: the bond-valence table located and loaded for the
// structure (see host/bv_table.hpp), then the core's step.
#pragma once

#include "host/bv_table.hpp"
#include "pipeline/calculate.hpp"

namespace quarzel {

// Loads the table for m (LoadBVParmTable) and runs the calculation step with it.
Status Calculate(Model& m, MessageSink& sink);

// Loads the table for m and computes the bond valences with it (the bond-valence stage alone).
bool CalculateBVS(Model& m, MessageSink& sink);

}  // namespace quarzel
