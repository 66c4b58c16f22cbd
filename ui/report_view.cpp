// Save-as choices and the section jump of the report view.
#include "ui/report_view.hpp"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace quarzel::ui {

SaveChoice SaveAsChoice(ReportKind kind) {
    const QString csv = QStringLiteral("CSV summary results (*.csv)");
    switch (kind) {
        case ReportKind::DetailedCation: return {"-CC-D.out", {"Quarzel detailed CD-BVS results (*.out)"}, 0};
        case ReportKind::SummaryCation: return {"-CC-S.csv", {"Quarzel summary CD-BVS results (*.out)", csv}, 1};
        case ReportKind::DetailedAnion: return {"-AC-D.out", {"Quarzel detailed CD-BVS results (*.out)"}, 0};
        case ReportKind::SummaryAnion: return {"-AC-S.csv", {"Quarzel summary CD-BVS results (*.out)", csv}, 1};
        case ReportKind::GeometryDetailedCation:
            return {"-CC-DP.pol", {"Quarzel detailed polyhedron geometry (*.pol)"}, 0};
        case ReportKind::GeometrySummaryCation:
            return {"-CC-SP.csv", {"Quarzel summary polyhedron geometry (*.pol)", csv}, 1};
        case ReportKind::GeometryDetailedAnion:
            return {"-AC-DP.pol", {"Quarzel detailed polyhedron geometry (*.pol)"}, 0};
        case ReportKind::GeometrySummaryAnion:
            return {"-AC-SP.csv", {"Quarzel summary polyhedron geometry (*.pol)", csv}, 1};
    }
    return {};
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
