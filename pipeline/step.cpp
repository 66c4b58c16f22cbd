// The one catch at the boundary of the core.
#include "pipeline/step.hpp"

#include <exception>
#include <string>

namespace quarzel {

namespace {

// Forwards every message of a step and keeps the last one: the stages say why they failed
// through the sink, the step hands that reason back in its status.
class StepSink : public MessageSink {
public:
    explicit StepSink(MessageSink& out) : out_(out) {}
    void Message(const std::string& text) override {
        last_ = text;
        out_.Message(text);
    }
    void Status(const std::string& text) override { out_.Status(text); }
    const std::string& last() const { return last_; }

private:
    MessageSink& out_;
    std::string last_;
};

// The failure's message to sink; a sink that throws on it (the one whose throw is being
// handled, say) does not take the status with it.
Status Failure(MessageSink& sink, std::string message) {
    try {
        sink.Message(message);
    } catch (...) {
    }
    return Status::Error(std::move(message));
}

}  // namespace

Status RunStep(MessageSink& sink, std::string_view fallback,
               const std::function<bool(MessageSink&)>& stages) {
    StepSink step(sink);
    try {
        if (stages(step)) return Status::Ok();
        if (step.last().empty()) return Failure(sink, std::string(fallback));
        return Status::Error(step.last());
    } catch (const std::exception& e) {
        return Failure(sink, std::string("Internal error: ") + e.what());
    } catch (...) {
        return Failure(sink, "Internal error: unknown exception.");
    }
}

}  // namespace quarzel
