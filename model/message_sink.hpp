// How stages hand messages to whoever shows them: a box in the GUI, stderr in the CLI, a list in tests.
#pragma once

#include <string>
#include <vector>

namespace quarzel {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A message the user must see (the GUI shows it in a message box).
    virtual void Message(const std::string& text) = 0;
    // Information of lesser weight (which parameter file is used...): status bar / stderr.
    virtual void Status(const std::string& text) { (void)text; }
};

// Drops every message.
class NullSink : public MessageSink {
public:
    void Message(const std::string&) override {}
};

// Keeps every message, in order; used by tests and by the batch command line.
class RecordingSink : public MessageSink {
public:
    std::vector<std::string> messages;
    std::vector<std::string> statuses;
    void Message(const std::string& text) override { messages.push_back(text); }
    void Status(const std::string& text) override { statuses.push_back(text); }
};

}  // namespace quarzel
