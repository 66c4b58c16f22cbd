// The open and save dialogs behind an interface, so that tests can answer them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quarzel::ui {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // A file to open, or "" on cancel.
    virtual QString OpenFile(QWidget* parent, const QString& title, const QString& dir,
                             const QString& filter) = 0;
    // A file to save: filters in order, suggested full path, filter preselected (0-based).
    // Returns "" on cancel; chosenFilter receives the index of the filter used.
    virtual QString SaveFile(QWidget* parent, const QString& suggested, const QStringList& filters,
                             int preselected, int& chosenFilter) = 0;
};

// The program's own dialogs (Qt's widget-based ones, the same on every platform).
class DialogFileChooser : public FileChooser {
public:
    QString OpenFile(QWidget* parent, const QString& title, const QString& dir,
                     const QString& filter) override;
    QString SaveFile(QWidget* parent, const QString& suggested, const QStringList& filters,
                     int preselected, int& chosenFilter) override;
};

}  // namespace quarzel::ui
