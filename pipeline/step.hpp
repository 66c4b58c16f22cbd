// The boundary of the core: every step runs its stages through RunStep, which turns a stage's
// refusal and anything a stage throws into the Status the caller shows. Programs use it too for
// the core calls that are not one of the steps (reports, files), so that nothing thrown in the
// core reaches them.
#pragma once

#include <functional>
#include <string_view>

#include "model/message_sink.hpp"
#include "model/status.hpp"

namespace quarzel {

// Runs stages with a sink that forwards every message to sink. stages returns false on failure
// after saying why through the sink: the status carries that (last) message, or fallback when
// the stages said nothing. An exception becomes the failure "Internal error: " + its text. On
// failure the status message has always gone to sink as the last message.
Status RunStep(MessageSink& sink, std::string_view fallback,
               const std::function<bool(MessageSink&)>& stages);

}  // namespace quarzel
