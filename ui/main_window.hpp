// The main window: structure on the left, one report at a time on the right, and their handlers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "model/atoms.hpp"
#include "report/results.hpp"
#include "ui/box_sink.hpp"
#include "ui/file_chooser.hpp"

class QCheckBox;
class QComboBox;
class QDockWidget;
class QSplitter;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quarzel::ui {

class PolyhedronPanel;
class ShapeTableDialog;

inline constexpr int kSettingsAccepted = 500;  // modal result of the settings dialog's OK
inline const char* const kWindowCaption = "Q u a r z e l  v. 1.7";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the open and save dialogs (tests answer them without a dialog).
    void SetFileChooser(std::unique_ptr<FileChooser> chooser);
    // Opens a structure file without asking for it; false when reading failed.
    bool OpenPath(const QString& path);

    Model& model() { return *model_; }
    // The number (1..8) of the report shown, 0 for none.
    int currentResults() const { return currentResults_ ? ReportNumber(*currentResults_) : 0; }
    const std::vector<std::string>& reportLines() const { return lines_; }

    // Size and place of the window on a screen with this available area: maximised when the
    // area fits the largest size, otherwise that size centred on the area.
    void PlaceOnScreen(const QRect& available);

    // The polyhedron view: its dock, its panel, and the centre shown (0-based, -1 none).
    QDockWidget* polyhedronDock() const { return polyhedronDock_; }
    PolyhedronPanel* polyhedronPanel() const { return polyhedronPanel_; }
    void ShowPolyhedron(int centre);
    // The table of the shapes of every centre of the view (built on demand), nullptr before.
    void ShowShapeTable();
    ShapeTableDialog* shapeTableDialog() const { return shapeTable_; }

public slots:
    void OpenCifFile();
    void BondsButtonClick();
    void CalculateButtonClick();
    void SaveAsButtonClick();
    void AboutButtonClick();
    void ChooseBVParmFile();

protected:
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildWidgets();
    void BuildMenu();
    void SetDefaultColumnWidths();
    void ShowStructure(const QString& path);
    void Calculate();
    void ShowReport(ReportKind kind);
    void SectionCom();
    void OmitCheckBoxClick();
    void AutosaveCheckClick();
    void ShowXCenteredButtonClick();
    void PolGeomButtonClick();
    void SectionComboSelect(int index);
    void SyncReportOptions();
    void UpdateBVParmStatus();
    void AddRecentFile(const QString& path);
    void FillRecentMenu();
    void UpdatePolyhedronView();
    void ReportLineClicked(int line, bool open);
    void ExportPolyhedron(bool svg);
    void UpdateShapeTable();
    void SaveShapeCsv();

    std::unique_ptr<Model> model_;
    BoxSink sink_;
    std::unique_ptr<FileChooser> chooser_;
    std::vector<std::string> lines_;  // the shown report, line by line
    std::optional<ReportKind> currentResults_;  // the report shown
    bool loaded_ = false;             // a structure was read without error
    QString currentFile_;
    int facesCa_ = 0;          // side whose faces and geometry belong to the last calculation
    bool facesFailed_ = false;  // the face search of the last calculation overflowed
    int shapesCa_ = 0;          // side whose rows the shapes table shows for the last calculation
    int polyCentre_ = 0;        // centre shown in the polyhedron view (0-based)
    bool splitterSized_ = false;

    QPushButton* openFileButton_ = nullptr;
    QLabel* fileNamePanel_ = nullptr;
    QPushButton* bondsButton_ = nullptr;
    QPushButton* calculateButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QCheckBox* detailedResults_ = nullptr;
    QCheckBox* omitCheckBox_ = nullptr;
    QCheckBox* autosaveCheck_ = nullptr;
    QLabel* cellPanels_[6] = {};
    QLabel* spaceGroupPanel_ = nullptr;
    QLabel* cifTime_ = nullptr;
    QTableWidget* sg2_ = nullptr;
    QPushButton* showXCenteredButton_ = nullptr;
    QPushButton* polGeomButton_ = nullptr;
    QLabel* sectionComboLabel_ = nullptr;
    QComboBox* sectionCombo_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QLabel* bvParmStatus_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QWidget* about_ = nullptr;
    QSplitter* halves_ = nullptr;
    QDockWidget* polyhedronDock_ = nullptr;
    PolyhedronPanel* polyhedronPanel_ = nullptr;
    QPushButton* polyhedronButton_ = nullptr;
    ShapeTableDialog* shapeTable_ = nullptr;
};

}  // namespace quarzel::ui
