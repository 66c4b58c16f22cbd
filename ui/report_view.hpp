// The report view's save-as choices and the jump to a section.
#pragma once

#include <QString>
#include <QStringList>

#include "report/results.hpp"

class QPlainTextEdit;

namespace quarzel::ui {

// What "Save as..." offers for a report kind.
struct SaveChoice {
    QString suffix;        // appended to the title, e.g. "-CC-S.csv"
    QStringList filters;   // file types in dialog order
    int preselected = 0;   // 0-based index into filters
};
SaveChoice SaveAsChoice(ReportKind kind);

// Selects the first line containing the item's title (the item without its number) and scrolls
// it to the top of the view. Returns false, changing nothing, when no line contains it.
bool JumpToSection(QPlainTextEdit* memo, const QString& item);

}  // namespace quarzel::ui
