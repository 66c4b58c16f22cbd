// Section list items, report file names and the section jump of the report view.
#include "ui/report_view.hpp"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace quarzel::ui {

QStringList SectionItems(int kind) {
    // Each item right-aligns its section number in five characters and puts one space after it;
    // the text after the first six characters is searched for in the report.
    const QString syn = QStringLiteral("   V. SYNOPSIS");
    switch (kind) {
        case 1:
            return {QStringLiteral("   I. POLYHEDRA, SUBPOLYHEDRA - HSPj, DISTANCES - Rij, BOND WEIGHTS - wij, ECoN"),
                    QStringLiteral("  II. DISTRIBUTION OF CATION CHARGES - Δqij AND CHARGES RECEIVED BY ANIONS - QA"),
                    QStringLiteral(" III. DISTRIBUTION OF ANION CHARGES - ΔQij AND CHARGES RECEIVED BY CATIONS - QX"),
                    QStringLiteral(" IVa. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND CATIONS"),
                    QStringLiteral(" IVb. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND ANIONS"),
                    syn};
        case 3:
            return {QStringLiteral("   I. POLYHEDRA, SUBPOLYHEDRA - HSPj, DISTANCES - Rij, BOND WEIGHTS - wij, ECoN"),
                    QStringLiteral("  II. DISTRIBUTION OF ANION CHARGES - Δqij AND CHARGES RECEIVED BY CATIONS - QX"),
                    QStringLiteral(" III. DISTRIBUTION OF CATION CHARGES - ΔQij AND CHARGES RECEIVED BY ANIONS - QA"),
                    QStringLiteral(" IVa. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND ANIONS"),
                    QStringLiteral(" IVb. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND CATIONS"),
                    syn};
        case 5:
        case 7:
            return {QStringLiteral("   I. COORDINATIONS, BOND LENGTHS, CENTROIDS, VOLUMES, DISTORTIONS"),
                    QStringLiteral("  II. BOND ANGLES"),
                    QStringLiteral(" III. DIHEDRAL ANGLES"),
                    QStringLiteral("  IV. INTERLIGAND DISTANCES"),
                    QStringLiteral("   V. DISTANCES TO THE NEAREST CENTRAL ATOMS"),
                    QStringLiteral("  VI. SYNOPSIS")};
        default:
            return {};
    }
}

QString AutosaveSuffix(int kind) {
    static const char* const kSuffix[] = {"",          "-CC-D.out", "-CC-S.out", "-AC-D.out", "-AC-S.out",
                                          "-CC-D.pol", "-CC-S.pol", "-AC-D.pol", "-AC-S.pol"};
    return kind >= 1 && kind <= 8 ? QString::fromLatin1(kSuffix[kind]) : QString();
}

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
