// The table of the shapes of every polyhedron of the current view, with CSV export.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "report/shape_table.hpp"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quarzel::ui {

// The rows of the side shown (1 cations, 2 anions) of a calculated model, in record order.
std::vector<ShapeRow> ShapeRowsOfSide(const Model& m, int ca);

class ShapeTableDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShapeTableDialog(QWidget* parent = nullptr);

    // Shows these rows; title names the structure and the view.
    void SetRows(std::vector<ShapeRow> rows, const QString& title);
    const std::vector<ShapeRow>& Rows() const { return rows_; }
    QTableWidget* Table() const { return table_; }

signals:
    void centreActivated(int index);  // record of the centre (1-based) whose row was double clicked
    void saveCsvRequested();

private:
    std::vector<ShapeRow> rows_;
    QLabel* caption_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace quarzel::ui
