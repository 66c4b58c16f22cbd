// Second coordination sphere: atoms of the centre's own kind within 5 Å, by distance.
#pragma once

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Fills SecSphere* of every centre of side ca (1 cations, otherwise anions). Shows
// "Second coordination sphere limit exceeded." for a centre with more than 50 and keeps the 50 nearest.
void SecondSphere(Model& m, int ca, MessageSink& sink);

}  // namespace quarzel
