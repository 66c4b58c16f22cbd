// Shows the core's messages in message boxes and its status lines in the status bar.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QMessageBox;

#include "model/message_sink.hpp"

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

// Widens a message box so that its window title is not cut.
void FitTitle(QMessageBox& box);

// A plain message box with an OK button, modal to parent; returns when it is closed.
void ShowMessage(QWidget* parent, const QString& text);

}  // namespace quarzel::ui
