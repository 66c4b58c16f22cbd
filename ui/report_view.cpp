// Save-as choices, report kinds of the views and the section jump of the report view.
#include "ui/report_view.hpp"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace quarzel::ui {

SaveChoice SaveAsChoice(int kind) {
    const QString csv = QStringLiteral("CSV summary results (*.csv)");
    switch (kind) {
        case 1: return {"-CC-D.out", {"Quarzel detailed CD-BVS results (*.out)"}, 0};
        case 2: return {"-CC-S.csv", {"Quarzel summary CD-BVS results (*.out)", csv}, 1};
        case 3: return {"-AC-D.out", {"Quarzel detailed CD-BVS results (*.out)"}, 0};
        case 4: return {"-AC-S.csv", {"Quarzel summary CD-BVS results (*.out)", csv}, 1};
        case 5: return {"-CC-DP.pol", {"Quarzel detailed polyhedron geometry (*.pol)"}, 0};
        case 6: return {"-CC-SP.csv", {"Quarzel summary polyhedron geometry (*.pol)", csv}, 1};
        case 7: return {"-AC-DP.pol", {"Quarzel detailed polyhedron geometry (*.pol)"}, 0};
        case 8: return {"-AC-SP.csv", {"Quarzel summary polyhedron geometry (*.pol)", csv}, 1};
        default: return {};
    }
}

int ReportKind(bool geometry, bool cations, bool detailed) {
    const int base = (geometry ? 5 : 1) + (cations ? 0 : 2);
    return detailed ? base : base + 1;
}

bool JumpToSection(QPlainTextEdit* memo, const QString& item) {
    const QString title = item.mid(6);
    if (title.isEmpty()) return false;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(title)) continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        memo->setFocus();
        // Without word wrap one block is one line and the scroll bar counts lines:
        // put the title at the top of the view, then show the lines from their start.
        memo->verticalScrollBar()->setValue(block.blockNumber());
        memo->horizontalScrollBar()->setValue(0);
        return true;
    }
    return false;
}

}  // namespace quarzel::ui
