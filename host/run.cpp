// A calculation as a program runs it: table located and loaded, then the core's step.
#include "host/run.hpp"

namespace quarzel {

Status Calculate(Model& m, MessageSink& sink) { return Calculate(m, LoadBVParmTable(m), sink); }

bool CalculateBVS(Model& m, MessageSink& sink) { return CalculateBVS(m, LoadBVParmTable(m), sink); }

}  // namespace quarzel
