// Shows the core's messages in message boxes and its status lines in the status bar.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

class QMessageBox;

#include "model/message_sink.hpp"
#include "model/status.hpp"

namespace quarzel::ui {

// The application's title (task bar, message boxes); the main window has its own caption.
inline const char* const kApplicationTitle = "Q u a r z e l v.1.7";

class BoxSink : public MessageSink {
public:
    explicit BoxSink(QWidget* parent) : parent_(parent) {}
    void Message(const std::string& text) override;
    void Status(const std::string& text) override;
    // Receives the status lines (the main window puts them in its status bar).
    std::function<void(const std::string&)> onStatus;

private:
    QWidget* parent_;
};

// Keeps the messages of one call into the core and passes its status lines on at once; after the
// call they go to the sink that shows them (no box opens while the core works on the model), the
// failure's with the text of the call's status.
class StepBoxes : public MessageSink {
public:
    // hint: how a message is worded in its box (the same text when empty).
    explicit StepBoxes(MessageSink& boxes, std::function<std::string(const std::string&)> hint = {})
        : boxes_(boxes), hint_(std::move(hint)) {}
    void Message(const std::string& text) override { kept_.push_back(text); }
    void Status(const std::string& text) override { boxes_.Status(text); }

    // Shows the kept messages but the failure's own (the warnings before it), in order.
    void ShowWarnings(const quarzel::Status& outcome);
    // ShowWarnings, then the failure's message from outcome; true on success.
    bool Show(const quarzel::Status& outcome);

private:
    std::string Worded(const std::string& text) const { return hint_ ? hint_(text) : text; }

    MessageSink& boxes_;
    std::function<std::string(const std::string&)> hint_;
    std::vector<std::string> kept_;
};

// Runs one call into the core with a StepBoxes on boxes and shows its messages; true on success.
bool ShowOutcome(MessageSink& boxes, const std::function<quarzel::Status(MessageSink&)>& call);

// Widens a message box so that its window title is not cut.
void FitTitle(QMessageBox& box);

// A plain message box with an OK button, modal to parent; returns when it is closed.
void ShowMessage(QWidget* parent, const QString& text);

// Caption of the second button of the box that refuses a file without occupancies or
// oxidation states.
inline const char* const kReadIncompleteCaption = "Read with occupancy 1 and assigned oxidation states";

// The box for text with OK and the kReadIncompleteCaption button; true when that button was chosen.
bool AskReadIncomplete(QWidget* parent, const QString& text);

}  // namespace quarzel::ui
