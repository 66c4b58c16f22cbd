// The shapes table: one row per polyhedron of the view, built from the shape table's rows.
#include "ui/shape_table_dialog.hpp"

#include <cmath>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/core_bridge.hpp"

namespace quarzel::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fixed decimals; empty where the value does not apply.
QString Number(double v, const char* pattern) {
    // A non-finite value (NaN or infinity) marks "does not apply" and gives an empty cell.
    return std::isfinite(v) ? Q(FormatNumber(pattern, v)) : QString();
}

}  // namespace

// ca == 1 keeps the cation rows, and any other value keeps the anion rows; the rows taken from
// ShapeRows are moved out, and their order is kept.
std::vector<ShapeRow> ShapeRowsOfSide(const Model& m, int ca) {
    std::vector<ShapeRow> rows;
    for (ShapeRow& r : ShapeRows(m))
        if (r.cation == (ca == 1)) rows.push_back(std::move(r));
    return rows;
}

ShapeTableDialog::ShapeTableDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ShapeTableDialog");
    setWindowTitle(tr("Shapes"));
    auto* v = new QVBoxLayout(this);
    caption_ = new QLabel;
    caption_->setObjectName("ShapeTableCaption");
    v->addWidget(caption_);
    table_ = new QTableWidget;
    table_->setObjectName("ShapeTable");
    const QStringList headers = {tr("Centre"),     tr("CN"),          tr("Best shape"),       tr("S(best)"),
                                 tr("Next shape"), tr("S(next)"),     tr("<λ>"),              tr("σ² (deg²)"),
                                 tr("Index shape"), tr("Δ (Baur)"),   tr("Δ of all ligands"), tr("ECoN"),
                                 tr("Off-centring (Å)")};
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    // Read-only, with whole-row selection, so a double click anywhere on a row picks its centre.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    v->addWidget(table_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    save_ = buttons->addButton(tr("Save CSV..."), QDialogButtonBox::ActionRole);
    save_->setObjectName("ShapeTableSaveButton");
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &ShapeTableDialog::saveCsvRequested);
    // The row is mapped to rows_ by position, so the table must stay in its built order; the
    // bounds check ignores rows outside rows_, and the signal carries the row's record index, not
    // the table row.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(rows_.size()))
            emit centreActivated(rows_[static_cast<std::size_t>(row)].index);
    });
    resize(900, 420);
}

// The new rows replace the old ones entirely: setRowCount grows or trims the table, and every cell
// of each row is set again.
void ShapeTableDialog::SetRows(std::vector<ShapeRow> rows, const QString& title) {
    rows_ = std::move(rows);
    caption_->setText(title);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const ShapeRow& r = rows_[static_cast<std::size_t>(i)];
        const PolyhedronShape& p = r.shape;
        // Thirteen cells in the order of the header labels; adding a column means changing both
        // lists.
        const QStringList cells = {Q(r.centre),
                                   QString::number(r.coordination),
                                   Q(p.best),
                                   Number(p.bestMeasure, "0.000"),
                                   Q(p.next),
                                   Number(p.nextMeasure, "0.000"),
                                   Number(p.quadraticElongation, "0.0000"),
                                   Number(p.angleVariance, "0.00"),
                                   Q(p.distortionReference),
                                   Number(p.bondLengthDistortion, "0.0000"),
                                   Number(r.baur, "0.0000"),
                                   Number(r.econ, "0.000"),
                                   Number(p.offCentring, "0.0000")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 0, 2, 4 and 8 (centre, best shape, next shape, index shape) are text and
            // keep the default alignment; the numeric columns are right-aligned.
            if (c != 0 && c != 2 && c != 4 && c != 8) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(i, c, item);
        }
    }
    table_->resizeColumnsToContents();
    // Saving is offered only when there are rows to write.
    save_->setEnabled(!rows_.empty());
}

}  // namespace quarzel::ui
