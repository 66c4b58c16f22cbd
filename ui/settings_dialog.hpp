// The calculation settings dialog: thresholds, iteration options and geometry tolerances.
#pragma once

#include "model/settings_validation.hpp"

#include <QDialog>

#include "model/atoms.hpp"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace quarzel::ui {

inline constexpr int kSettingsOk = 500;  // modal result of OK

// Copies what the settings and manual coordination dialogs may change from work to target:
// the settings, the bond-type table and the per-centre limits (Nearest).
void CopySettings(const Model& work, Model& target);

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the settings of m now; writes them back only when OK succeeds (result 500).
    SettingsDialog(Model& m, QWidget* parent = nullptr);

    // Runs the checks of OK; on the first failure shows its message and returns false.
    bool Validate();
    SettingsEntries Entries() const;

public slots:
    void OKbuttonClick();

private:
    void GlobalOptionsRGClick(int item);
    void ApplyThresholdEnabling(int item);
    void ExcludeCheckBoxClick();
    void EndIterationRGClick();
    void SetRadiusEnabled(bool on);
    void SetGridEnabled(bool on);

    Model& m_;
    QButtonGroup* globalOptions_ = nullptr;
    QGroupBox* globalOptionsBox_ = nullptr;
    QLineEdit* maxGlobalEdit_ = nullptr;
    QLineEdit* hydrogenRadiusEdit_ = nullptr;
    QLabel* maxCoordRadLabel_ = nullptr;
    QLabel* hydrogenRadiusLabel_ = nullptr;
    QTableWidget* btGrid_ = nullptr;
    QCheckBox* nearestCheckBox_ = nullptr;
    QCheckBox* excludeCheckBox_ = nullptr;
    QCheckBox* iteratedEconCheckBox_ = nullptr;
    QCheckBox* chardiCheckBox_ = nullptr;
    QButtonGroup* endIteration_ = nullptr;
    QLineEdit* heteroThresholdEdit_ = nullptr;
    QLineEdit* mapdImprovEdit_ = nullptr;
    QLineEdit* minDihEdit_ = nullptr;
    QLineEdit* maxSplitDistEdit_ = nullptr;
};

}  // namespace quarzel::ui
