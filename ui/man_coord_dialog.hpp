// The manual coordination dialog: choose, per centre, the last ligand of its polyhedron.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quarzel::ui {

inline constexpr int kManCoordOk = 600;  // modal result of OK

// One centre's list: header "label rows cn", then rows "no label dist fulldist Y|N"
// ("#" as number for a second-sphere atom). Rows are not capped: a centre may list more
// than 50 atoms (ligands plus closer second-sphere atoms).
using CentreList = std::vector<std::string>;

// Builds the lists of side ca (1 cations, 2 anions) from the current polyhedra and second
// spheres; index 0 of the result is unused. For ca = 1 also returns, in dlist, the sorted
// distance lines of the last centre.
std::vector<CentreList> BuildCentreLists(const Model& m, int ca, std::vector<std::string>* dlist);

class ManCoordDialog : public QDialog {
    Q_OBJECT
public:
    // searchSecondSphere: run the second-sphere search on opening and Reset (tests that build
    // the polyhedra by hand pass false to keep theirs).
    ManCoordDialog(Model& m, QWidget* parent = nullptr, bool searchSecondSphere = true);

    const std::vector<CentreList>& lists(int ca) const { return ca == 1 ? mcCats_ : mcAns_; }
    bool showingCations() const { return shCations_; }

protected:
    void showEvent(QShowEvent* e) override;

public slots:
    void NextButtonClick();
    void PrevButtonClick();
    void ResetButtonClick();
    void XCentButtonClick();
    void OkButton1Click();
    void SGMCDblClick(int row);  // 0-based grid data row

private:
    void LoadData();
    void LoadComboBox(int ca);
    void LoadGrid(int ca, int index);
    void SaveGrid(int ca, int index);
    void CAComboBoxSelect(int item);
    void UpdateNavigation();
    void Redraw();
    void FitColumns();
    int Ca() const { return shCations_ ? 1 : 2; }

    Model& m_;
    bool shCations_ = true;
    bool searchSecondSphere_ = true;
    class DeferringSink;
    std::vector<std::string> pending_;  // messages of the opening, shown with the dialog
    std::vector<CentreList> mcCats_, mcAns_;
    QComboBox* caComboBox_ = nullptr;
    QLineEdit* cnEdit_ = nullptr;
    QTableWidget* sgmc_ = nullptr;
    QPushButton* xCentButton_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
};

}  // namespace quarzel::ui
