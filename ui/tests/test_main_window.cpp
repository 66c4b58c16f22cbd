// The main window: start state, enabling rules, opening, calculating, views, saving, settings.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "ui/core_bridge.hpp"
#include "ui/main_window.hpp"
#include "ui/polyhedron_view.hpp"
#include "ui/report_view.hpp"
#include "ui/settings_dialog.hpp"
#include "ui/shape_table_dialog.hpp"
#include "ui/tests/modal_helper.hpp"

using namespace quarzel;
using namespace quarzel::ui;
using quarzel::ui::test::MessageCatcher;
using quarzel::ui::test::WhenModal;

namespace {

// Adjacent string literals join at compile time, so the build must define QUARZEL_SOURCE_DIR as a
// string literal. This folder holds the extra test structures, such as bad_cell.cif, that
// CopyStructure uses for any name other than rutile.cif.
const QString kData = QStringLiteral(QUARZEL_SOURCE_DIR "/ui/tests/data");

// Answers the open and save dialogs with prepared names and records what "Save as..." offered.
class FakeChooser : public FileChooser {
public:
    // Returned as the chosen name by every open dialog. An empty string stands for a cancelled
    // dialog, as Open_CancelledDialogChangesNothing relies on.
    QString openAnswer;
    // Returned by every save dialog; the tests point it into their temporary folder, or into a
    // folder that does not exist when they want the write to fail.
    QString saveAnswer;
    // Written back through SaveFile's chosen parameter. For the summary kinds, 0 selects the text
    // type and 1 selects CSV.
    int saveFilter = 0;
    // The suggested path the window passed to the last save dialog. Tests compare only its file
    // name, e.g. "rutile-CC-S.csv".
    QString offered;
    QStringList offeredFilters;
    // Stays -1 until a save dialog has been shown, so a test can tell whether one was asked for at
    // all.
    int offeredFilter = -1;
    // Ignores the parent, caption, folder and filter and returns the prepared answer, so a click
    // on "Open..." or a menu action never blocks on a real dialog.
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override { return openAnswer; }
    // Records what the window offered, then reports the prepared filter as chosen and returns the
    // prepared name, all without user interaction.
    QString SaveFile(QWidget*, const QString& suggested, const QStringList& filters, int preselected,
                     int& chosen) override {
        offered = suggested;
        offeredFilters = filters;
        offeredFilter = preselected;
        chosen = saveFilter;
        return saveAnswer;
    }
};

// Returns an empty array when the file cannot be opened, so a file that was never written fails
// the caller's startsWith or contains check.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bundled example structures. Examples_OpenAndCalculate walks every .cif in this folder, and
// several tests copy single files from it.
const QString kExamples = QStringLiteral(QUARZEL_SOURCE_DIR "/examples");

// A copy of a structure in its own folder, so reports are autosaved there: the bundled rutile
// example (TiO2, Baur & Khan 1971) unless another file of the test data is named.
QString CopyStructure(const QTemporaryDir& dir, const QString& name = "rutile.cif") {
    const QString target = dir.filePath(name);
    // Only the exact name "rutile.cif" comes from the examples; every other name is taken from the
    // test data folder.
    const QString source = name == "rutile.cif" ? kExamples + "/" + name : kData + "/" + name;
    // The copy's result is not checked. If it fails, the later OpenPath on the returned path fails
    // instead, so the test still stops.
    QFile::copy(source, target);
    return target;
}

}  // namespace

// Each private slot is one test. QtTest runs initTestCase once, then wraps every test in init and
// cleanup, so each test gets a fresh 1400x900 window, chooser and message catcher.
class MainWindowTests : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. settingsDir_ lives as long as the test object, so the
    // settings that tests read back through QSettings ("recentFiles", "bvparmPath") stay apart
    // from any other stored settings.
    void initTestCase() { test::IsolateSettings(settingsDir_); }
    void init();
    void cleanup();

    void StartState_CaptionsAndEnabling();
    void StartState_SiteGridColumns();
    void AutosaveBeforeAnyFile_LeavesCalculateDisabled();
    void About_IsModelessAndClosesWithOk();
    void SaveAsChoices_OfferNameAndTypeByKind();
    void JumpToSection_PutsTitleAtTopAndSelectsIt();

    void Open_ShowsCellSitesAndTime();
    void Open_FailureKeepsPreviousStructure();
    void Open_CancelledDialogChangesNothing();
    void Open_LongFileNameShowsItsEnd();
    void Open_RemembersRecentFile();
    void Calculate_ViewsDetailAndSections();
    void Calculate_GeometryAndBack();
    void Autosave_WritesEachShownReport();
    void SaveAs_TextCsvAndWriteFailure();
    void Settings_OkEnablesCalculateCancelKeepsSettings();
    void Settings_PolyhedronThresholdsThroughManualCoordination();
    void Calculate_FailedDistanceSearchBuildsNothingFromClearedRecords();
    void SaveAs_CsvSeparatorFollowsUserDecimalSeparator();
    void BVParmFile_ChosenFromMenuShowsInStatusBar();
    void Examples_OpenAndCalculate();
    void PolyhedronView_CentreFromListOrReportFollowsViewExports();
    void PolyhedronView_FacesOfTheGeometryWithoutChangingTheReport();
    void BVParmStatus_NamesTheFileAsSoonAsAStructureIsOpen();
    void Autosave_StatusBarNamesTheFileWritten();
    void RadiusTooLow_UnderPolyhedronThresholdsSaysWhatToDo();
    void LargeScreen_WindowCentred();
    void Keys_ReportEndsCalculateSaveSettings();
    void DroppedFile_IsOpened();
    void SmallScreen_SiteTableShowsEveryColumn();
    void NewReport_StartsAtTheTop();
    void SettingsWithoutCalculation_ReportsStateTheirCalculationsThresholds();
    void ShapesTable_FollowsViewSavesCsvOpensPolyhedron();
    void Screenshot();
    void Open_IncompleteFileOffersOccupancyAndAssignedStates();
    void FailingSteps_ShowTheirStatusAndLeaveTheWindowUsable();

private:
    // Finds children by object name. findChild returns null for an unknown name, and most callers
    // use the result directly.
    QPushButton* Button(const char* name) { return w_->findChild<QPushButton*>(name); }
    QCheckBox* Check(const char* name) { return w_->findChild<QCheckBox*>(name); }
    // "Memo1" is the read-only report view that every report kind is shown in.
    QPlainTextEdit* Memo() { return w_->findChild<QPlainTextEdit*>("Memo1"); }

    QTemporaryDir settingsDir_;
    std::unique_ptr<MessageCatcher> boxes_;  // answers every message box of a test
    // Owned by the test. It is created in init and deleted in cleanup, so no state carries over
    // between tests.
    MainWindow* w_ = nullptr;
    // Not owning: the window takes the chooser in init. The pointer stays valid until cleanup
    // deletes the window.
    FakeChooser* chooser_ = nullptr;
};

void MainWindowTests::init() {
    // The catcher is created before the window and reset after it is deleted, so it covers
    // everything the window shows during a test.
    boxes_ = std::make_unique<MessageCatcher>();
    w_ = new MainWindow;
    auto chooser = std::make_unique<FakeChooser>();
    // The raw pointer is taken before the move, because the unique_ptr is empty once the window
    // owns the chooser.
    chooser_ = chooser.get();
    w_->SetFileChooser(std::move(chooser));
    // A fixed size keeps the layout checks repeatable, such as the memo starting in the right
    // half.
    w_->resize(1400, 900);
    w_->show();
}

void MainWindowTests::cleanup() {
    // The window is deleted first; the catcher is released only afterwards.
    delete w_;
    w_ = nullptr;
    boxes_.reset();
}

void MainWindowTests::StartState_CaptionsAndEnabling() {
    // This is the caption when no structure is open; an opened file adds its name at the end.
    QCOMPARE(w_->windowTitle(), QString("Q u a r z e l  v. 1.7"));
    struct Expect {
        const char* name;
        const char* caption;
        bool enabled;
    } buttons[] = {{"OpenFileButton", "Open...", true},
                   {"BondsButton", "Calculation settings...", false},
                   {"CalculateButton", "Calculate", false},
                   {"SaveAsButton", "Save as...", false},
                   {"QuitButton", "Quit", true},
                   {"AboutButton", "About...", true},
                   {"ShowXCenteredButton", ">> Anion-centered", false},
                   {"PolGeomButton", "Coordination geometry", false}};
    // Each entry names a button, its expected caption and whether it is enabled before any file.
    // Only Open, Quit and About start usable.
    for (const Expect& e : buttons) {
        QPushButton* b = Button(e.name);
        QVERIFY2(b, e.name);
        QCOMPARE(b->text(), QString(e.caption));
        QCOMPARE(b->isEnabled(), e.enabled);
    }
    // The trailing spaces belong to the caption and must match exactly.
    QCOMPARE(Check("DetailedResults")->text(), QString("Detailed results        "));
    QVERIFY(!Check("DetailedResults")->isChecked());
    QCOMPARE(Check("OmitCheckBox")->text(), QString("Show zero-weight bonds"));
    // The zero-weight box starts checked. Calculate_ViewsDetailAndSections shows that unchecking
    // it sets the model's Omit.
    QVERIFY(Check("OmitCheckBox")->isChecked());
    QCOMPARE(Check("AutosaveCheck")->text(), QString("Autosave results"));
    QVERIFY(!Check("AutosaveCheck")->isChecked());
    QVERIFY(!w_->findChild<QComboBox*>("SectionCombo")->isEnabled());
    QCOMPARE(w_->findChild<QLabel*>("SectionComboLabel")->text(), QString("Go to section:"));
    QVERIFY(!w_->findChild<QLabel*>("SectionComboLabel")->isEnabled());
    QVERIFY(w_->findChild<QLabel*>("CifTime")->isHidden());
    QPlainTextEdit* memo = Memo();
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(QFontInfo(memo->font()).fixedPitch());
    QVERIFY(memo->toPlainText().isEmpty());
    // Structure on the left half, report on the right half.
    QVERIFY(memo->mapTo(w_, QPoint(0, 0)).x() >= w_->width() / 2 - 20);
    QVERIFY(w_->findChild<QTableWidget*>("SG2")->mapTo(w_, QPoint(0, 0)).x() < w_->width() / 2);
    // Default settings.
    const Model& m = w_->model();
    QVERIFY(m.ShowCations);
    QCOMPARE(m.ThresOption, 0);
    QCOMPARE(m.EndItOption, 1);
    QCOMPARE(m.MinDih, 170.0);
    QCOMPARE(m.MaxSDist, 0.8);
    QCOMPARE(m.Threshold, 0.005);
    QCOMPARE(m.MAPDImprovement, 1.0);
}

void MainWindowTests::StartState_SiteGridColumns() {
    auto* grid = w_->findChild<QTableWidget*>("SG2");
    const QStringList titles = {"No.", "Label", "Site population", "Oxidation nr.", "Multiplicity", "X", "Y", "Z",
                                "Occupancy", "Ro", "", "Symbol"};
    // The last three columns ("Ro", the untitled one and "Symbol") are kept at 1 pixel wide.
    const int widths[12] = {35, 123, 160, 74, 70, 75, 75, 75, 68, 1, 1, 1};
    QCOMPARE(grid->columnCount(), 12);
    for (int c = 0; c < 12; ++c) {
        QCOMPARE(grid->horizontalHeaderItem(c)->text(), titles[c]);
        QCOMPARE(grid->columnWidth(c), widths[c]);
    }
    QVERIFY(QFontInfo(grid->font()).fixedPitch());
    // A double click restores the widths.
    grid->setColumnWidth(1, 300);
    // Rows are added so there is a cell (0, 0) for the double click to hit.
    grid->setRowCount(3);
    // Emitting the signal directly runs the window's slot without depending on where the cell lies
    // on screen.
    emit grid->cellDoubleClicked(0, 0);
    QCOMPARE(grid->columnWidth(1), 123);
}

void MainWindowTests::AutosaveBeforeAnyFile_LeavesCalculateDisabled() {
    // Autosave alone cannot enable calculating or saving while no structure is loaded.
    Check("AutosaveCheck")->click();
    QVERIFY(!Button("CalculateButton")->isEnabled());
    QVERIFY(!Button("SaveAsButton")->isEnabled());
}

void MainWindowTests::About_IsModelessAndClosesWithOk() {
    Button("AboutButton")->click();
    QWidget* about = w_->findChild<QWidget*>("AboutDialog");
    QVERIFY(about && about->isVisible());
    // A modeless About box leaves no active modal widget, so the main window stays usable behind
    // it.
    QVERIFY(!about->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    bool found = false;
    // The box is searched for one exact line of text among all its labels.
    for (QLabel* l : about->findChildren<QLabel*>()) found |= l->text() == "charge distributions and bond valence sums";
    QVERIFY(found);
    about->findChild<QPushButton*>("OkButton")->click();
    QVERIFY(!about->isVisible());
}

void MainWindowTests::SaveAsChoices_OfferNameAndTypeByKind() {
    struct Case {
        int kind;
        const char* suffix;
        int filters;
        int preselected;
    } cases[] = {{1, "-CC-D.out", 1, 0}, {2, "-CC-S.csv", 2, 1}, {3, "-AC-D.out", 1, 0}, {4, "-AC-S.csv", 2, 1},
                 {5, "-CC-DP.pol", 1, 0}, {6, "-CC-SP.csv", 2, 1}, {7, "-AC-DP.pol", 1, 0}, {8, "-AC-SP.csv", 2, 1}};
    for (const Case& c : cases) {
        // ReportKindFromNumber's result is dereferenced, so every number from 1 to 8 must map to a
        // kind.
        const SaveChoice s = SaveAsChoice(*ReportKindFromNumber(c.kind));
        QCOMPARE(s.suffix, QString(c.suffix));
        QCOMPARE(s.filters.size(), c.filters);
        QCOMPARE(s.preselected, c.preselected);
    }
    QCOMPARE(SaveAsChoice(ReportKind::SummaryCation).filters,
             (QStringList{"Quarzel summary CD-BVS results (*.out)", "CSV summary results (*.csv)"}));
    QCOMPARE(SaveAsChoice(ReportKind::GeometryDetailedAnion).filters,
             QStringList{"Quarzel detailed polyhedron geometry (*.pol)"});
    // The kind of a view: geometry, anion-centred, detailed.
    QCOMPARE(ReportNumber(MakeReportKind(false, false, true)), 1);
    QCOMPARE(ReportNumber(MakeReportKind(false, true, false)), 4);
    QCOMPARE(ReportNumber(MakeReportKind(true, false, false)), 6);
    QCOMPARE(ReportNumber(MakeReportKind(true, true, true)), 7);
}

void MainWindowTests::JumpToSection_PutsTitleAtTopAndSelectsIt() {
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    memo.resize(400, 200);
    QStringList lines;
    // Lines of more than 200 characters give the memo a horizontal scroll bar, so the reset to
    // column 0 can be checked.
    for (int i = 0; i < 300; ++i) lines << QString("line %1 %2").arg(i).arg(QString(200, 'x'));
    // The report's title carries two spaces before and inside it, while the search text at the
    // next call uses single spaces. The match is therefore not exact text.
    lines[150] = "  III.  DIHEDRAL ANGLES";
    memo.setPlainText(lines.join('\n'));
    memo.show();
    // Scrolled right first, so the jump is shown to bring the view back to the left edge.
    memo.horizontalScrollBar()->setValue(100);
    QVERIFY(JumpToSection(&memo, " III. DIHEDRAL ANGLES"));
    QCOMPARE(memo.textCursor().selectedText(), QString("  III.  DIHEDRAL ANGLES"));
    QCOMPARE(memo.verticalScrollBar()->value(), 150);
    QCOMPARE(memo.horizontalScrollBar()->value(), 0);
    // A title that is not there changes nothing.
    QVERIFY(!JumpToSection(&memo, "  IV. INTERLIGAND DISTANCES"));
    // A failed search leaves the scroll position where the previous jump put it.
    QCOMPARE(memo.verticalScrollBar()->value(), 150);
}

void MainWindowTests::Open_ShowsCellSitesAndTime() {
    QTemporaryDir dir;
    // The Open button's dialog is answered with the copied file, so the click goes through the
    // window's own open path.
    chooser_->openAnswer = CopyStructure(dir);
    Button("OpenFileButton")->click();
    QCOMPARE(w_->findChild<QLabel*>("aPanel")->text(), QString("4.5937"));
    QCOMPARE(w_->findChild<QLabel*>("cPanel")->text(), QString("2.9581"));  // uncertainty removed
    QCOMPARE(w_->findChild<QLabel*>("gammaPanel")->text(), QString("90"));
    QCOMPARE(w_->findChild<QLabel*>("SpaceGroupPanel")->text(), QString("P 42/m n m"));
    QVERIFY(w_->findChild<QLabel*>("FileNamePanel")->text().contains("rutile.cif"));
    QVERIFY(w_->windowTitle().endsWith("rutile.cif"));
    auto* cifTime = w_->findChild<QLabel*>("CifTime");
    QVERIFY(cifTime->isVisible());
    // The elapsed time is shown in seconds with exactly three decimals, e.g. "Time elapsed: 0.012
    // s".
    QVERIFY(QRegularExpression(R"(^Time elapsed: \d+\.\d{3} s$)").match(cifTime->text()).hasMatch());
    auto* grid = w_->findChild<QTableWidget*>("SG2");
    // Ti1 and O1 of the asymmetric unit come first; the cell holds 2 Ti and 4 O.
    QCOMPARE(grid->item(0, 1)->text(), QString("Ti1"));
    QCOMPARE(grid->item(1, 1)->text(), QString("O1"));
    // Column 4 is the multiplicity and column 3 the oxidation number, right-aligned to eight
    // characters with three decimals.
    QCOMPARE(grid->item(0, 4)->text().trimmed(), QString("2"));
    QCOMPARE(grid->item(1, 4)->text().trimmed(), QString("4"));
    QCOMPARE(grid->item(0, 3)->text(), QString("   4.000"));
    // The rows after the asymmetric-unit sites are marked by a leading "*" in the label column.
    QVERIFY(grid->item(2, 1)->text().startsWith("*"));
    QVERIFY(Button("BondsButton")->isEnabled());
    QVERIFY(Button("CalculateButton")->isEnabled());
    // Saving stays off after opening, because there is no report until a calculation has run.
    QVERIFY(!Button("SaveAsButton")->isEnabled());
    QVERIFY(!Button("ShowXCenteredButton")->isEnabled());
    QVERIFY(!Button("PolGeomButton")->isEnabled());
}

void MainWindowTests::Open_FailureKeepsPreviousStructure() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    const QString title = w_->windowTitle();
    // bad_cell.cif comes from the test data folder. Its reading fails before the loaded structure
    // is replaced.
    QVERIFY(!w_->OpenPath(CopyStructure(dir, "bad_cell.cif")));
    // Exactly one message, with this exact text.
    QCOMPARE(boxes_->texts, QStringList{"Invalid unit-cell parameters."});
    QCOMPARE(w_->windowTitle(), title);
    QCOMPARE(w_->findChild<QLabel*>("aPanel")->text(), QString("4.5937"));
    QCOMPARE(w_->model().Title, std::string("rutile"));
    // The model still holds rutile's single cation site.
    QCOMPARE(w_->model().AClength, 1);
    QVERIFY(Button("CalculateButton")->isEnabled());
}

void MainWindowTests::Open_CancelledDialogChangesNothing() {
    // An empty answer is the cancelled dialog: nothing is opened and the start state remains.
    chooser_->openAnswer.clear();
    Button("OpenFileButton")->click();
    QVERIFY(!Button("CalculateButton")->isEnabled());
    QCOMPARE(w_->windowTitle(), QString("Q u a r z e l  v. 1.7"));
}

void MainWindowTests::Open_LongFileNameShowsItsEnd() {
    QTemporaryDir dir;
    auto* panel = w_->findChild<QLabel*>("FileNamePanel");
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    // A short path fits and is aligned left.
    QVERIFY(panel->alignment() & Qt::AlignLeft);
    // Five nested folders of 40 characters each make a path far wider than the panel.
    const QString deep = dir.filePath(QString(40, 'd') + "/" + QString(40, 'e') + "/" + QString(40, 'f') + "/" +
                                      QString(40, 'g') + "/" + QString(40, 'h'));
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(QFile::copy(kExamples + "/rutile.cif", deep + "/rutile.cif"));
    QVERIFY(w_->OpenPath(deep + "/rutile.cif"));
    // This holds the precondition for the next check: the text really is wider than the panel.
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) > panel->contentsRect().width());
    // Right alignment keeps the end of the path, with the file name, in view.
    QVERIFY(panel->alignment() & Qt::AlignRight);
}

void MainWindowTests::Open_RemembersRecentFile() {
    QTemporaryDir dir;
    const QString path = CopyStructure(dir);
    QVERIFY(w_->OpenPath(path));
    const QStringList recent = QSettings().value("recentFiles").toStringList();
    QVERIFY(!recent.isEmpty());
    // Canonical paths are compared, so links in the temporary folder's path or a different
    // spelling of it do not matter.
    QCOMPARE(QFileInfo(recent.first()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    auto* menu = w_->findChild<QMenu*>("RecentMenu");
    QVERIFY(menu->isEnabled());
    QVERIFY(!menu->actions().isEmpty());
}

void MainWindowTests::Calculate_ViewsDetailAndSections() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Button("CalculateButton")->click();
    QCOMPARE(w_->currentResults(), 2);  // summary, cation-centred
    QVERIFY(!Memo()->toPlainText().isEmpty());
    // After a successful calculation Calculate stays disabled until something needs recalculating,
    // such as a confirmed settings dialog.
    QVERIFY(!Button("CalculateButton")->isEnabled());
    QVERIFY(Button("ShowXCenteredButton")->isEnabled());
    QVERIFY(Button("PolGeomButton")->isEnabled());
    QVERIFY(Button("SaveAsButton")->isEnabled());
    auto* combo = w_->findChild<QComboBox*>("SectionCombo");
    // In a summary view there are no sections to jump to and no zero-weight box to use.
    QVERIFY(!combo->isEnabled());
    QVERIFY(!Check("OmitCheckBox")->isEnabled());
    QVERIFY(!w_->findChild<QLabel*>("BVParmStatus")->text().isEmpty());

    // Detailed: kind 1 with six sections.
    Check("DetailedResults")->click();
    QCOMPARE(w_->currentResults(), 1);
    QVERIFY(combo->isEnabled());
    // The detailed charge-distribution report lists six sections, the last being the synopsis.
    QCOMPARE(combo->count(), 6);
    QVERIFY(Check("OmitCheckBox")->isEnabled());
    // The memo shows exactly the core's report.
    QCOMPARE(Memo()->document()->blockCount(), static_cast<int>(w_->reportLines().size()));

    // Jump to the synopsis: its title line is selected.
    combo->setCurrentIndex(5);
    // setCurrentIndex does not emit activated, which is the signal the window reacts to, so it is
    // emitted here by hand.
    emit combo->activated(5);
    QVERIFY(Memo()->textCursor().selectedText().contains("SYNOPSIS"));

    // Zero-weight box rebuilds the same kind.
    Check("OmitCheckBox")->click();
    QCOMPARE(w_->currentResults(), 1);
    QVERIFY(w_->model().Omit);

    // Anion-centred view recalculates.
    Button("ShowXCenteredButton")->click();
    // The button's caption always names the view it switches to, not the one shown.
    QCOMPARE(Button("ShowXCenteredButton")->text(), QString(">> Cation-centered"));
    QVERIFY(!w_->model().ShowCations);
    // Detailed is still checked, so the anion-centred view is kind 3; unchecking it gives 4.
    QCOMPARE(w_->currentResults(), 3);
    Check("DetailedResults")->click();
    QCOMPARE(w_->currentResults(), 4);
    Button("ShowXCenteredButton")->click();
    QCOMPARE(Button("ShowXCenteredButton")->text(), QString(">> Anion-centered"));
    // Switching back with detail off gives the cation summary, 2.
    QCOMPARE(w_->currentResults(), 2);
    QVERIFY(boxes_->texts.isEmpty());
}

void MainWindowTests::Calculate_GeometryAndBack() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    // Detail is set before calculating, so the first geometry view is the detailed kind 5.
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    Button("PolGeomButton")->click();
    QCOMPARE(Button("PolGeomButton")->text(), QString("Charge distribution"));
    // Centring cannot be switched while the geometry is shown.
    QVERIFY(!Button("ShowXCenteredButton")->isEnabled());
    QCOMPARE(w_->currentResults(), 5);
    QVERIFY(w_->model().ShowingPolGeom);
    QVERIFY(Memo()->toPlainText().contains("BOND ANGLES"));
    auto* combo = w_->findChild<QComboBox*>("SectionCombo");
    QVERIFY(combo->isEnabled());
    // The combo lists the section titles of the geometry report, with one space after "II.".
    QCOMPARE(combo->itemText(1), QString("  II. BOND ANGLES"));
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    // The selection is the report's own line, with two spaces after "IV.", not the combo's text.
    QCOMPARE(Memo()->textCursor().selectedText(), QString("  IV.  INTERLIGAND DISTANCES"));
    QVERIFY(!Check("OmitCheckBox")->isEnabled());

    // Summary geometry, saved as CSV.
    Check("DetailedResults")->click();
    // Detail off in the geometry view gives the cation summary geometry, kind 6.
    QCOMPARE(w_->currentResults(), 6);
    QVERIFY(!combo->isEnabled());
    chooser_->saveAnswer = dir.filePath("geometry.csv");
    // Filter index 1 is CSV among a summary's two types.
    chooser_->saveFilter = 1;
    Button("SaveAsButton")->click();
    // The suggested name is the structure's base name plus kind 6's suffix.
    QCOMPARE(QFileInfo(chooser_->offered).fileName(), QString("rutile-CC-SP.csv"));
    const QByteArray csv = ReadAll(dir.filePath("geometry.csv"));
    // Written files start with the UTF-8 byte-order mark EF BB BF.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.contains("Ti1"));

    // Back to the charge distribution: recalculated, the view switch usable again.
    Button("PolGeomButton")->click();
    QCOMPARE(Button("PolGeomButton")->text(), QString("Coordination geometry"));
    QVERIFY(Button("ShowXCenteredButton")->isEnabled());
    // Back to the charge distribution with detail off gives kind 2.
    QCOMPARE(w_->currentResults(), 2);
    QVERIFY(!w_->model().ShowingPolGeom);

    // The anion-centred geometry.
    Button("ShowXCenteredButton")->click();
    Button("PolGeomButton")->click();
    // Anion-centred plus geometry with detail off gives kind 8.
    QCOMPARE(w_->currentResults(), 8);
    QVERIFY(boxes_->texts.isEmpty());
}

void MainWindowTests::Autosave_WritesEachShownReport() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Check("AutosaveCheck")->click();
    // Unlike autosave with no structure, a loaded structure keeps Calculate usable.
    QVERIFY(Button("CalculateButton")->isEnabled());
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    // While autosave is on, "Save as..." stays disabled, since each shown report is already
    // written.
    QVERIFY(!Button("SaveAsButton")->isEnabled());
    // The autosaved file sits next to the structure and is named from its base name and kind 1's
    // suffix.
    const QByteArray detailed = ReadAll(dir.filePath("rutile-CC-D.out"));
    QVERIFY(detailed.startsWith("\xEF\xBB\xBF"));
    // Autosaved text uses CR LF line ends.
    QVERIFY(detailed.contains("\r\n"));
    Check("DetailedResults")->click();
    // Switching detail writes the newly shown summary as well, under kind 2's name but as ".out"
    // text rather than the ".csv" that "Save as..." suggests.
    QVERIFY(QFile::exists(dir.filePath("rutile-CC-S.out")));
    // Unchecking autosave enables "Save as..." at once.
    Check("AutosaveCheck")->click();
    QVERIFY(Button("SaveAsButton")->isEnabled());
}

void MainWindowTests::SaveAs_TextCsvAndWriteFailure() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Button("CalculateButton")->click();
    QCOMPARE(w_->currentResults(), 2);

    // Summary: a ".csv" name with the CSV type preselected.
    chooser_->saveAnswer = dir.filePath("table.csv");
    chooser_->saveFilter = 1;
    Button("SaveAsButton")->click();
    QCOMPARE(QFileInfo(chooser_->offered).fileName(), QString("rutile-CC-S.csv"));
    // For a summary, the dialog opens with the CSV type preselected.
    QCOMPARE(chooser_->offeredFilter, 1);
    const QByteArray csv = ReadAll(dir.filePath("table.csv"));
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.contains("Ti1"));

    // The first type writes the text report instead, byte for byte the shown lines.
    chooser_->saveAnswer = dir.filePath("summary.out");
    // With type 0 the same summary is written as the text report.
    chooser_->saveFilter = 0;
    Button("SaveAsButton")->click();
    // Expected bytes: the byte-order mark, then each report line followed by CR LF, with nothing
    // after the last line.
    QByteArray expected("\xEF\xBB\xBF");
    for (const auto& line : w_->reportLines()) expected += QByteArray::fromStdString(line) + "\r\n";
    QCOMPARE(ReadAll(dir.filePath("summary.out")), expected);
    // The memo shows those lines unchanged, and they are what the core builds for the same
    // file and settings on its own (the command line's path), apart from the measured times.
    QStringList shownLines = Memo()->toPlainText().split('\n');
    // Splitting on '\n' gives exactly as many pieces as report lines, so the memo holds no
    // trailing empty line.
    QCOMPARE(shownLines.size(), static_cast<qsizetype>(w_->reportLines().size()));
    Model apart;
    // A separate model with default settings reproduces the run without the window, through the
    // core calls alone.
    SetDefaultSettings(apart);
    // NullSink takes the core's messages without showing them.
    NullSink quiet;
    QVERIFY(OpenStructure(apart, dir.filePath("rutile.cif").toStdString(), quiet));
    QVERIFY(RunCalculation(apart, quiet));
    std::vector<std::string> core;
    QVERIFY(BuildReport(apart, ReportKind::SummaryCation, core, quiet));
    QCOMPARE(core.size(), w_->reportLines().size());
    for (std::size_t i = 0; i < core.size(); ++i) {
        // "lapsed" matches both "Elapsed" and "elapsed", so lines with the measured time are
        // skipped whatever their case.
        if (core[i].find("lapsed") != std::string::npos) continue;
        QCOMPARE(QString::fromStdString(w_->reportLines()[i]), QString::fromStdString(core[i]));
        QCOMPARE(shownLines[static_cast<qsizetype>(i)], QString::fromStdString(core[i]));
    }

    // A folder that does not exist: one message naming the file, the report unchanged.
    const QString shown = Memo()->toPlainText();
    const QString bad = dir.filePath("missing/folder/x.out");
    chooser_->saveAnswer = bad;
    Button("SaveAsButton")->click();
    QCOMPARE(boxes_->texts.size(), 1);
    // The message names the path in the platform's native separators.
    QVERIFY(boxes_->texts.first().contains(QDir::toNativeSeparators(bad)));
    QCOMPARE(Memo()->toPlainText(), shown);
    // A failed write leaves "Save as..." usable for another try.
    QVERIFY(Button("SaveAsButton")->isEnabled());
}

void MainWindowTests::Settings_OkEnablesCalculateCancelKeepsSettings() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    // Set explicitly so the comparison below does not depend on the starting value.
    w_->model().MinDih = 170;
    // Cancel after an invalid entry: nothing changes.
    WhenModal([](QWidget* d) {
        d->findChild<QLineEdit*>("MinDihEdit")->setText("160");
        d->findChild<QPushButton*>("CancelButton")->click();
    });
    Button("BondsButton")->click();
    QCOMPARE(w_->model().MinDih, 170.0);
    // OK with a new value: stored, "Calculate" enabled, the zero-weight box follows ExZeroW.
    Button("CalculateButton")->click();
    WhenModal([](QWidget* d) {
        d->findChild<QLineEdit*>("MinDihEdit")->setText("160");
        d->findChild<QCheckBox*>("ExcludeCheckBox")->setChecked(true);
        d->findChild<QPushButton*>("OKbutton")->click();
    });
    Button("BondsButton")->click();
    QCOMPARE(w_->model().MinDih, 160.0);
    QVERIFY(w_->model().ExZeroW);
    QVERIFY(Button("CalculateButton")->isEnabled());
    // With ExZeroW set, the zero-weight box is shown unchecked.
    QVERIFY(!Check("OmitCheckBox")->isChecked());
    // With zero-weight bonds excluded the box stays unchecked and disabled in a detailed view.
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    QCOMPARE(w_->currentResults(), 1);
    QVERIFY(!Check("OmitCheckBox")->isChecked());
    QVERIFY(!Check("OmitCheckBox")->isEnabled());
}

void MainWindowTests::Settings_PolyhedronThresholdsThroughManualCoordination() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Button("CalculateButton")->click();
    bool sawDialog = false;
    // The outer handler answers the settings dialog. The inner one, armed with the settings dialog
    // as parent, answers the dialog that opens from inside it when the thresholds radio button is
    // clicked.
    WhenModal([&sawDialog](QWidget* settings) {
        settings->findChild<QCheckBox*>("NearestCheckBox")->setChecked(true);
        // The manual coordination dialog opens from the settings dialog: end Ti1's
        // coordination at its sixth ligand and confirm.
        WhenModal(
            [&sawDialog](QWidget* mcd) {
                sawDialog = mcd->objectName() == "MCD";
                auto* grid = mcd->findChild<QTableWidget*>("SGMC");
                // Row 5 is the sixth ligand, counted from 0.
                emit grid->cellDoubleClicked(5, 0);
                mcd->findChild<QPushButton*>("OkButton1")->click();
            },
            settings);
        settings->findChild<QRadioButton*>("GlobalOptionsRG2")->click();
        // Choosing polyhedron-specific thresholds clears the nearest-limit box that was checked
        // above.
        QVERIFY(!settings->findChild<QCheckBox*>("NearestCheckBox")->isChecked());
        settings->findChild<QPushButton*>("OKbutton")->click();
    });
    Button("BondsButton")->click();
    QVERIFY(sawDialog);
    const Model& m = w_->model();
    QCOMPARE(m.ThresOption, 2);
    QVERIFY(!m.NearestLimit);
    // Rutile's sixth Ti-O distance is the longer apical bond, about 1.98 A.
    QVERIFY(m.AC[1].Nearest > 1.9 && m.AC[1].Nearest < 2.1);
    // The manual coordination dialog's distance search writes a distance list next to the
    // structure, also with a byte-order mark.
    QVERIFY(ReadAll(dir.filePath("rutile-DList.txt")).startsWith("\xEF\xBB\xBF"));
    // The shown results were not disturbed by the dialog's distance search.
    QVERIFY(m.Calculated);
    // The shown results still come from the earlier calculation with the default radius: 14
    // ligands.
    QCOMPARE(m.AC[1].Coor, 14);
    Button("CalculateButton")->click();
    // The next calculation applies the per-centre limit and ends Ti1 at its sixth ligand.
    QCOMPARE(w_->model().AC[1].Coor, 6);
}

void MainWindowTests::Calculate_FailedDistanceSearchBuildsNothingFromClearedRecords() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Button("CalculateButton")->click();
    const QString shown = Memo()->toPlainText();
    // A radius shorter than every Ti-O bond (about 1.95 A) leaves Ti1 without ligands.
    WhenModal([](QWidget* d) {
        // 1.0 is below every Ti-O distance, so the next calculation finds no ligands for Ti1.
        d->findChild<QLineEdit*>("MaxGlobalEdit")->setText("1.0");
        d->findChild<QPushButton*>("OKbutton")->click();
    });
    Button("BondsButton")->click();
    // Cleared so that only the calculation's messages are counted.
    boxes_->texts.clear();
    Button("CalculateButton")->click();
    QCOMPARE(boxes_->texts.size(), 1);
    QVERIFY(boxes_->texts.first().startsWith("Maximum coordination radius too low for "));
    QVERIFY(!w_->model().Calculated);
    // The failed calculation leaves the previous report on screen, while the model marks it as not
    // calculated.
    QCOMPARE(Memo()->toPlainText(), shown);
    QVERIFY(!Button("PolGeomButton")->isEnabled());
    QVERIFY(!Button("SaveAsButton")->isEnabled());
    // The detail switch builds nothing from the cleared records.
    Check("DetailedResults")->click();
    // The detail switch does not rebuild, so the kind and the text stay as they were.
    QCOMPARE(w_->currentResults(), 2);
    QCOMPARE(Memo()->toPlainText(), shown);
}

void MainWindowTests::SaveAs_CsvSeparatorFollowsUserDecimalSeparator() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Button("CalculateButton")->click();
    chooser_->saveFilter = 1;
    chooser_->saveAnswer = dir.filePath("point.csv");
    // The default locale decides the decimal separator the CSV writer follows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Button("SaveAsButton")->click();
    chooser_->saveAnswer = dir.filePath("comma.csv");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Button("SaveAsButton")->click();
    // Reset to the C locale so later tests do not inherit German number formats.
    QLocale::setDefault(QLocale::c());
    const QByteArray point = ReadAll(dir.filePath("point.csv"));
    const QByteArray comma = ReadAll(dir.filePath("comma.csv"));
    QVERIFY(!point.isEmpty());
    // Same table, fields split by ";" when the user's decimal separator is ",".
    QVERIFY(!point.contains(';'));
    QVERIFY(comma.contains(';'));
    // Replacing ';' with ',' in the German file gives exactly the other file. So the numbers keep
    // their '.' in both files, and only the field separator changes.
    QCOMPARE(QByteArray(comma).replace(';', ','), point);
}

void MainWindowTests::BVParmFile_ChosenFromMenuShowsInStatusBar() {
    QTemporaryDir dir;
    // An empty file is enough, because choosing it from the menu does not read it.
    const QString table = dir.filePath("bvsparm.cif");
    QFile f(table);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    chooser_->openAnswer = table;
    QAction* action = w_->findChild<QAction*>("BVParmAction");
    QVERIFY(action);
    action->trigger();
    // The model keeps the path with native separators.
    QCOMPARE(QString::fromStdString(w_->model().BVParmPath), QDir::toNativeSeparators(table));
    QVERIFY(w_->findChild<QLabel*>("BVParmStatus")->text().contains(QDir::toNativeSeparators(table)));
    // The setting keeps the path as the dialog returned it.
    QCOMPARE(QSettings().value("bvparmPath").toString(), table);
    // Back to the default table.
    w_->findChild<QAction*>("BVParmDefaultAction")->trigger();
    QVERIFY(w_->model().BVParmPath.empty());
    // Going back to the default table empties the model's path and removes the setting.
    QVERIFY(!QSettings().contains("bvparmPath"));
    QVERIFY(!w_->findChild<QLabel*>("BVParmStatus")->text().contains(QDir::toNativeSeparators(table)));
}

void MainWindowTests::Examples_OpenAndCalculate() {
    const QDir examples(kExamples);
    const QStringList files = examples.entryList({"*.cif"}, QDir::Files);
    // With no .cif files bundled, the test is skipped, not failed.
    if (files.isEmpty()) QSKIP("no bundled examples");
    for (const QString& f : files) {
        // A fresh folder for each file keeps the autosaved reports and distance lists of different
        // examples apart.
        QTemporaryDir dir;
        const QString path = dir.filePath(f);
        QFile::copy(examples.filePath(f), path);
            QVERIFY2(w_->OpenPath(path), qPrintable(f));
        Button("CalculateButton")->click();
        // The failure message carries every message box text seen so far.
        QVERIFY2(w_->model().Calculated, qPrintable(f + ": " + boxes_->texts.join(" | ")));
        QVERIFY2(!Memo()->toPlainText().isEmpty(), qPrintable(f));
        // Geometry either shows its report or, after the face-limit message, returns to the
        // charge distribution.
        const int before = boxes_->texts.size();
        Button("PolGeomButton")->click();
        if (boxes_->texts.size() == before) {
            // Detail is off here, so the shown geometry is the summary kind 6.
            QCOMPARE(w_->currentResults(), 6);
            QVERIFY2(!Memo()->toPlainText().isEmpty(), qPrintable(f));
            Button("PolGeomButton")->click();
            QCOMPARE(w_->currentResults(), 2);
        } else {
            QCOMPARE(Button("PolGeomButton")->text(), QString("Coordination geometry"));
            QVERIFY(Button("ShowXCenteredButton")->isEnabled());
        }
        // Per-centre limits: walk every centre of the manual coordination dialog, keep each
        // centre's coordination (a click on its last ligand), confirm, and calculate with them.
        int centres = 0;
        WhenModal([&centres](QWidget* settings) {
            WhenModal(
                [&centres](QWidget* mcd) {
                    auto* grid = mcd->findChild<QTableWidget*>("SGMC");
                    auto* next = mcd->findChild<QPushButton*>("NextButton");
                    for (;;) {
                        ++centres;
                        // Trailing rows with an empty first cell are skipped to find the last
                        // ligand of the current centre.
                        int last = grid->rowCount() - 1;
                        while (last >= 0 && grid->item(last, 0)->text().isEmpty()) --last;
                        // Double-clicking the last ligand keeps the centre's whole coordination as
                        // its limit.
                        if (last >= 0) emit grid->cellDoubleClicked(last, 0);
                        // Next is disabled at the last centre, which ends the walk after counting
                        // it.
                        if (!next->isEnabled()) break;
                        next->click();
                    }
                    mcd->findChild<QPushButton*>("OkButton1")->click();
                },
                settings);
            settings->findChild<QRadioButton*>("GlobalOptionsRG2")->click();
            settings->findChild<QPushButton*>("OKbutton")->click();
        });
        Button("BondsButton")->click();
        // The walk visits each cation centre once, so the count equals AClength.
        QCOMPARE(centres, w_->model().AClength);
        QCOMPARE(w_->model().ThresOption, 2);
        const int before2 = boxes_->texts.size();
        Button("CalculateButton")->click();
        QVERIFY2(w_->model().Calculated, qPrintable(f + ": " + boxes_->texts.mid(before2).join(" | ")));
    }
}

void MainWindowTests::PolyhedronView_CentreFromListOrReportFollowsViewExports() {
    QTemporaryDir dir;
    QFile::copy(kExamples + "/perovskite_srtio3.cif", dir.filePath("srtio3.cif"));
    QVERIFY(w_->OpenPath(dir.filePath("srtio3.cif")));
    QDockWidget* dock = w_->polyhedronDock();
    PolyhedronPanel* panel = w_->polyhedronPanel();
    auto* centres = panel->findChild<QComboBox*>("PolyhedronCentreCombo");
    // The polyhedron dock stays hidden until it is asked for.
    QVERIFY(dock->isHidden());
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    // Opened from its button: the first centre, with the faces of the geometry.
    Button("PolyhedronViewButton")->click();
    QVERIFY(dock->isVisible());
    QVERIFY(Button("PolyhedronViewButton")->isChecked());
    const Model& m = w_->model();
    // The centre list has one entry per cation centre of the calculation.
    QCOMPARE(centres->count(), m.AClength);
    QCOMPARE(centres->currentText(), QString::fromStdString(m.AC[1].Atomlabel));
    // Chosen in the list.
    const int ti = centres->findText("Ti1");
    QVERIFY(ti >= 0);
    centres->setCurrentIndex(ti);
    // Emitted by hand, since setCurrentIndex does not emit activated.
    emit centres->activated(ti);
    const PolyhedronScene& scene = panel->Canvas()->Scene();
    QCOMPARE(scene.centre.label, QString("Ti1"));
    // Ti1 in perovskite is octahedral, and an octahedron has 8 faces.
    QCOMPARE(static_cast<int>(scene.faces.size()), 8);
    QVERIFY(panel->findChild<QLabel*>("PolyhedronMeasures")->text().contains("octahedron"));
    // Chosen by a double click on its line in the report.
    const int sr = centres->findText("Sr1");
    QTextBlock line = Memo()->document()->begin();
    while (line.isValid() && !line.text().trimmed().startsWith("Sr1 ")) line = line.next();
    QVERIFY(line.isValid());
    // Hidden first, so the double click must show the dock again.
    dock->hide();
    QTextCursor at(line);
    Memo()->setTextCursor(at);
    // Four pixels right of the cursor, inside the line's text.
    const QPoint p = Memo()->cursorRect(at).center() + QPoint(4, 0);
    QTest::mouseDClick(Memo()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QVERIFY(dock->isVisible());
    QCOMPARE(centres->currentIndex(), sr);
    QCOMPARE(panel->Canvas()->Scene().centre.label, QString("Sr1"));
    // Sr1's 12 ligands form 14 faces.
    QCOMPARE(static_cast<int>(panel->Canvas()->Scene().faces.size()), 14);
    // Exports through the save dialog.
    chooser_->saveAnswer = dir.filePath("sr.png");
    panel->findChild<QPushButton*>("PolyhedronPngButton")->click();
    // The suggested export name is the structure's base name plus the centre's label.
    QCOMPARE(QFileInfo(chooser_->offered).fileName(), QString("srtio3-Sr1.png"));
    QVERIFY(!QImage(dir.filePath("sr.png")).isNull());
    chooser_->saveAnswer = dir.filePath("sr.svg");
    panel->findChild<QPushButton*>("PolyhedronSvgButton")->click();
    QVERIFY(ReadAll(dir.filePath("sr.svg")).contains("<svg"));
    chooser_->saveAnswer = dir.filePath("missing/sr.svg");
    panel->findChild<QPushButton*>("PolyhedronSvgButton")->click();
    // A missing folder gives one message that names the file.
    QCOMPARE(boxes_->texts.size(), 1);
    QVERIFY(boxes_->texts.first().contains("sr.svg"));
    // The anion-centred view: the anion centres.
    Button("ShowXCenteredButton")->click();
    // In the anion-centred view the list holds the anion centres, and the first of them is shown.
    QCOMPARE(centres->count(), w_->model().AAlength);
    QCOMPARE(panel->Canvas()->Scene().centre.label, QString::fromStdString(w_->model().AA[1].Atomlabel));
    QVERIFY(!panel->Canvas()->Scene().faces.empty());
    // A new file: nothing to show until it is calculated.
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    // Opening a new file invalidates the scene and empties the list until the next calculation.
    QVERIFY(!panel->Canvas()->Scene().valid);
    QCOMPARE(centres->count(), 0);
}

void MainWindowTests::PolyhedronView_FacesOfTheGeometryWithoutChangingTheReport() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Button("CalculateButton")->click();
    const QString shown = Memo()->toPlainText();
    // Index 0 is the first centre, AC[1].
    w_->ShowPolyhedron(0);
    const PolyhedronScene& scene = w_->polyhedronPanel()->Canvas()->Scene();
    // Rutile's Ti1 within the default 4 Å: 14 ligands, the faces the geometry report lists.
    QCOMPARE(scene.centre.label, QString("Ti1"));
    QCOMPARE(static_cast<int>(scene.ligands.size()), 14);
    QVERIFY(w_->model().AC[1].FacesNo >= 4);
    // Exactly one drawn face per face counted in the model's record for the centre.
    QCOMPARE(static_cast<int>(scene.faces.size()), w_->model().AC[1].FacesNo);
    QCOMPARE(Memo()->toPlainText(), shown);
    QVERIFY(!w_->model().ShowingPolGeom);
    // Showing a polyhedron does not switch the report to the geometry; kind 2 stays.
    QCOMPARE(w_->currentResults(), 2);
    // The detail switch still shows the charge distribution.
    Check("DetailedResults")->click();
    QCOMPARE(w_->currentResults(), 1);
    QVERIFY(boxes_->texts.isEmpty());
}

void MainWindowTests::BVParmStatus_NamesTheFileAsSoonAsAStructureIsOpen() {
    QTemporaryDir dir;
    const QString table = dir.filePath("my-parameters.cif");
    QVERIFY(QFile::copy(kExamples + "/rutile.cif", table));  // any readable file
    // The environment variable is set before opening, so the opened structure's status already
    // names this table.
    qputenv("QUARZEL_BVPARM", table.toLocal8Bit());
    auto* status = w_->findChild<QLabel*>("BVParmStatus");
    const bool opened = w_->OpenPath(CopyStructure(dir));
    const QString text = status->text();
    // Removed before any check, so a failed check, which returns at once, cannot leave it set for
    // later tests.
    qunsetenv("QUARZEL_BVPARM");
    QVERIFY(opened);
    // The path is shown exactly as given in the variable.
    QCOMPARE(text, "Bond-valence parameters: " + table);
}

void MainWindowTests::Autosave_StatusBarNamesTheFileWritten() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Check("AutosaveCheck")->click();
    Button("CalculateButton")->click();
    // The status bar names the written file in native separators.
    QVERIFY(w_->statusBar()->currentMessage().contains(QDir::toNativeSeparators(dir.filePath("rutile-CC-S.out"))));
    Check("DetailedResults")->click();
    // The detail switch autosaves again and names the detailed file.
    QVERIFY(w_->statusBar()->currentMessage().contains("rutile-CC-D.out"));
}

void MainWindowTests::RadiusTooLow_UnderPolyhedronThresholdsSaysWhatToDo() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    // "Polyhedron specific thresholds" chosen, the manual coordination dialog cancelled.
    WhenModal([](QWidget* settings) {
        // Cancelling the manual coordination dialog still leaves polyhedron-specific thresholds
        // selected.
        WhenModal([](QWidget* mcd) { mcd->findChild<QPushButton*>("CancelButton1")->click(); }, settings);
        settings->findChild<QRadioButton*>("GlobalOptionsRG2")->click();
        settings->findChild<QPushButton*>("OKbutton")->click();
    });
    Button("BondsButton")->click();
    QCOMPARE(w_->model().ThresOption, 2);
    Button("CalculateButton")->click();
    // The calculation fails with exactly one message.
    QCOMPARE(boxes_->texts.size(), 1);
    const QString text = boxes_->texts.first();
    // The message stays as it was and says what to do.
    QVERIFY2(text.startsWith("Maximum coordination radius too low for "), qPrintable(text));
    QVERIFY(text.contains("manual coordination dialog"));
    QVERIFY(text.contains("Calculation settings..."));
}

void MainWindowTests::LargeScreen_WindowCentred() {
    const struct {
        QRect screen;
        bool maximised;
    } cases[] = {{QRect(0, 0, 3840, 2160), false}, {QRect(1920, 0, 3840, 2160), false}, {QRect(0, 0, 1366, 768), true}};
    for (const auto& c : cases) {
        MainWindow w;
        w.PlaceOnScreen(c.screen);
        QCOMPARE(w.isMaximized(), c.maximised);
        if (!c.maximised) {
            QCOMPARE(w.geometry().size(), QSize(2560, 1440));
            // For the offset screen, QRect's centre is (3839, 1079), so the window follows the
            // screen's position, not just its size.
            QCOMPARE(w.geometry().center(), c.screen.center());
        }
    }
}

void MainWindowTests::Keys_ReportEndsCalculateSaveSettings() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    // The window must be active for its shortcuts to receive the key presses.
    QApplication::setActiveWindow(w_);
    QVERIFY(QTest::qWaitForWindowActive(w_));
    // F9 calculates.
    // (A button's key clicks it after a short animation.)
    QTest::keyClick(w_, Qt::Key_F9);
    QTRY_COMPARE(w_->currentResults(), 2);
    Check("DetailedResults")->click();
    // Ctrl+End and Ctrl+Home move through the report.
    Memo()->setFocus();
    QScrollBar* v = Memo()->verticalScrollBar();
    QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(v->maximum() > 0);
    // The value may stop one short of the maximum.
    QVERIFY(v->value() >= v->maximum() - 1);  // the last line in view
    QVERIFY(Memo()->viewport()->rect().contains(Memo()->cursorRect().center()));
    // The cursor ends on the last block of the report.
    QCOMPARE(Memo()->textCursor().blockNumber(), Memo()->document()->blockCount() - 1);
    QTest::keyClick(Memo(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(v->value(), 0);
    // Ctrl+S saves.
    chooser_->saveAnswer = dir.filePath("keys.out");
    QTest::keyClick(w_, Qt::Key_S, Qt::ControlModifier);
    // Waited for, like F9, because the key goes through the button.
    QTRY_VERIFY(QFile::exists(dir.filePath("keys.out")));
    // Ctrl+, opens the settings.
    bool opened = false;
    WhenModal([&opened](QWidget* d) {
        opened = d->windowTitle() == "Calculation settings";
        d->findChild<QPushButton*>("CancelButton")->click();
    });
    QTest::keyClick(w_, Qt::Key_Comma, Qt::ControlModifier);
    QTRY_VERIFY(opened);
}

void MainWindowTests::DroppedFile_IsOpened() {
    QTemporaryDir dir;
    const QString path = CopyStructure(dir);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // A drag enter carrying a local file URL must be accepted for the drop to follow.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w_, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w_, &drop);
    QVERIFY(w_->windowTitle().endsWith("rutile.cif"));
    QVERIFY(Button("CalculateButton")->isEnabled());
    // Something that is not a file is refused.
    QMimeData text;
    text.setText("rutile");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Events start out accepted, so it is reset here to show that the window refuses plain text.
    refused.setAccepted(false);
    QApplication::sendEvent(w_, &refused);
    QVERIFY(!refused.isAccepted());
}

void MainWindowTests::SmallScreen_SiteTableShowsEveryColumn() {
    // A separate window without the fake chooser, sized like a small laptop screen.
    MainWindow w;
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTemporaryDir dir;
    QVERIFY(w.OpenPath(CopyStructure(dir)));
    auto* grid = w.findChild<QTableWidget*>("SG2");
    // Lets the layout settle before widths are measured.
    QApplication::processEvents();
    // Every column up to "Occupancy" is in view, without scrolling.
    int right = 0;
    // Adds the widths of columns 0 to 8, up to "Occupancy".
    for (int c = 0; c <= 8; ++c) right += grid->columnWidth(c);
    QVERIFY2(right <= grid->viewport()->width(),
             qPrintable(QString("%1 > %2").arg(right).arg(grid->viewport()->width())));
    // The report keeps the rest, right of the table.
    auto* memo = w.findChild<QPlainTextEdit*>("Memo1");
    QVERIFY(memo->width() > 400);
    // The memo begins to the right of the table's visible columns.
    QVERIFY(memo->mapTo(&w, QPoint(0, 0)).x() > grid->mapTo(&w, QPoint(0, 0)).x() + right);
}

void MainWindowTests::NewReport_StartsAtTheTop() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    // Down in the detailed report, then a shorter one.
    auto* combo = w_->findChild<QComboBox*>("SectionCombo");
    combo->setCurrentIndex(5);
    // Section 5 is the synopsis near the end, which scrolls the memo down.
    emit combo->activated(5);
    QVERIFY(Memo()->verticalScrollBar()->value() > 0);
    Check("DetailedResults")->click();
    QCOMPARE(w_->currentResults(), 2);
    QCOMPARE(Memo()->verticalScrollBar()->value(), 0);
    QCOMPARE(Memo()->textCursor().position(), 0);
    // The top-left line on screen is the report's first block.
    QCOMPARE(Memo()->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
}

void MainWindowTests::SettingsWithoutCalculation_ReportsStateTheirCalculationsThresholds() {
    QTemporaryDir dir;
    QFile::copy(kExamples + "/forsterite.cif", dir.filePath("forsterite.cif"));
    QVERIFY(w_->OpenPath(dir.filePath("forsterite.cif")));
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    // The first calculation uses the default radius.
    QCOMPARE(w_->model().AC[1].Coor, 16);  // Mg1 within 4 A
    // A larger radius confirmed, no new calculation.
    WhenModal([](QWidget* d) {
        d->findChild<QLineEdit*>("MaxGlobalEdit")->setText("5.0");
        d->findChild<QPushButton*>("OKbutton")->click();
    });
    Button("BondsButton")->click();
    // The new radius is stored, but the shown results keep the old one until the next calculation.
    QCOMPARE(w_->model().MaxR, 5.0);
    QVERIFY(Button("CalculateButton")->isEnabled());
    // Geometry and charge-distribution reports of the shown polyhedra state the 4 A they were
    // built with.
    Button("PolGeomButton")->click();
    QCOMPARE(w_->currentResults(), 5);
    QVERIFY(Memo()->toPlainText().contains("Global coordination radius threshold: 4.000 Å"));
    QVERIFY(!Memo()->toPlainText().contains("5.000 Å"));
    Check("DetailedResults")->click();
    QCOMPARE(w_->currentResults(), 6);
    QVERIFY(Memo()->toPlainText().contains("Global coordination radius threshold: 4.000 Å"));
    // The next calculation uses and states the new radius.
    Button("PolGeomButton")->click();
    QVERIFY(Memo()->toPlainText().contains("Global coordination radius threshold: 5.000 Å"));
    // The larger radius takes in more ligands around Mg1: 34.
    QCOMPARE(w_->model().AC[1].Coor, 34);
    QVERIFY(boxes_->texts.isEmpty());
}

// Not a check: with QUARZEL_SCREENSHOT=file.png (and QUARZEL_SCREENSHOT_CIF=structure) saves
// a picture of the window after a detailed calculation with the polyhedron view open, for the
// documentation; QUARZEL_SCREENSHOT_POLYHEDRON=file.png also saves the polyhedron view alone.
void MainWindowTests::ShapesTable_FollowsViewSavesCsvOpensPolyhedron() {
    QTemporaryDir dir;
    QFile::copy(kExamples + "/perovskite_srtio3.cif", dir.filePath("srtio3.cif"));
    QVERIFY(w_->OpenPath(dir.filePath("srtio3.cif")));
    Button("CalculateButton")->click();
    Button("PolyhedronViewButton")->click();
    // The shape table dialog does not exist until its button is first clicked.
    QVERIFY(!w_->shapeTableDialog());
    w_->polyhedronPanel()->findChild<QPushButton*>("PolyhedronShapesButton")->click();
    ShapeTableDialog* shapes = w_->shapeTableDialog();
    QVERIFY(shapes && shapes->isVisible());
    const Model& m = w_->model();
    // One row per cation centre.
    QCOMPARE(shapes->Table()->rowCount(), m.AClength);

    // Saved as the command line's table: BOM, CR LF, the header, one line per centre.
    chooser_->saveAnswer = dir.filePath("shapes.csv");
    shapes->findChild<QPushButton*>("ShapeTableSaveButton")->click();
    // The suggested name adds "-shapes-C" to the structure's base name.
    QCOMPARE(QFileInfo(chooser_->offered).fileName(), QString("srtio3-shapes-C.csv"));
    QByteArray expected("\xEF\xBB\xBF");
    // The expected bytes are the core's own lines for this side with "," as separator, plus the
    // byte-order mark and CR LF.
    for (const std::string& line : ShapeCsvLines(ShapeRowsOfSide(m, 1), ","))
        expected += QByteArray::fromStdString(line) + "\r\n";
    const QByteArray csv = ReadAll(dir.filePath("shapes.csv"));
    QCOMPARE(csv, expected);
    // The header plus one line per centre.
    QCOMPARE(csv.count("\r\n"), m.AClength + 1);
    QVERIFY(csv.contains(",Ti1,6,OC-6,0.000,"));
    QVERIFY(csv.contains(",Sr1,12,CO-12,0.000,"));
    QVERIFY(boxes_->texts.isEmpty());
    // An unwritable place: one message naming the file, nothing left behind.
    const QString bad = dir.filePath("missing/shapes.csv");
    chooser_->saveAnswer = bad;
    shapes->findChild<QPushButton*>("ShapeTableSaveButton")->click();
    QCOMPARE(boxes_->texts.size(), 1);
    QVERIFY(boxes_->texts.first().contains("shapes.csv"));
    // A failed write leaves no file behind.
    QVERIFY(!QFile::exists(bad));

    // A double click on a row shows that centre's polyhedron.
    const int sr = shapes->Table()->findItems("Sr1", Qt::MatchExactly).first()->row();
    emit shapes->Table()->cellDoubleClicked(sr, 0);
    QCOMPARE(w_->polyhedronPanel()->Canvas()->Scene().centre.label, QString("Sr1"));

    // The anion-centred view: the anions' rows.
    Button("ShowXCenteredButton")->click();
    // In the anion-centred view, the table switches to the anion records, starting with AA[1].
    QCOMPARE(shapes->Table()->rowCount(), w_->model().AAlength);
    QCOMPARE(shapes->Table()->item(0, 0)->text(), QString::fromStdString(w_->model().AA[1].Atomlabel));
    // A new file: empty until it is calculated, nothing to save.
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    QCOMPARE(shapes->Table()->rowCount(), 0);
    // An empty table cannot be saved.
    QVERIFY(!shapes->findChild<QPushButton*>("ShapeTableSaveButton")->isEnabled());
}

void MainWindowTests::Screenshot() {
    const QString out = qEnvironmentVariable("QUARZEL_SCREENSHOT");
    // Skipped unless the output path is set.
    if (out.isEmpty()) QSKIP("set QUARZEL_SCREENSHOT to take the documentation picture");
    QString cif = qEnvironmentVariable("QUARZEL_SCREENSHOT_CIF");
    if (cif.isEmpty()) cif = kExamples + "/forsterite.cif";
    w_->resize(1920, 1080);
    QVERIFY(w_->OpenPath(cif));
    // First-shell polyhedra: Mg octahedra and Si tetrahedra in forsterite.
    w_->model().MaxR = 2.6;
    Check("DetailedResults")->click();
    Button("CalculateButton")->click();
    w_->ShowPolyhedron(0);
    // Widens the dock to 520 pixels next to the report.
    w_->resizeDocks({w_->polyhedronDock()}, {520}, Qt::Horizontal);
    w_->polyhedronPanel()->Canvas()->Rotate(-25, 10);
    // Gives the view time to draw before grabbing.
    QTest::qWait(300);
    QVERIFY(w_->grab().save(out));
    const QString polyhedron = qEnvironmentVariable("QUARZEL_SCREENSHOT_POLYHEDRON");
    if (!polyhedron.isEmpty()) QVERIFY(w_->polyhedronDock()->grab().save(polyhedron));
}

// Expands to the program's main, which runs every private slot in declaration order with init and
// cleanup around each. The two definitions below still belong to slots declared in the class.
QTEST_MAIN(MainWindowTests)
void MainWindowTests::Open_IncompleteFileOffersOccupancyAndAssignedStates() {
    // Rutile as databases often give it: no oxidation states, no occupancy column.
    QTemporaryDir dir;
    QFile source(kExamples + "/rutile.cif");
    QVERIFY(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    // Strips the charge suffixes and the occupancy column's header.
    text.replace("Ti4+", "Ti").replace("O2-", "O").replace("_atom_site_occupancy\n", "");
    // Drops the last value from lines ending in " 0.0 1.0", so the rows match the shortened column
    // list.
    text.replace(" 0.0 1.0\n", " 0.0\n");
    const QString bare = dir.filePath("bare.cif");
    QFile out(bare);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();

    // Declined (the box's OK): refused as before, the message shown once.
    QVERIFY(!w_->OpenPath(bare));
    QCOMPARE(boxes_->texts, QStringList{"Error reading occupancies."});
    // A refused incomplete file leaves nothing loaded.
    QVERIFY(!w_->model().Loaded);

    // Accepted: read with occupancy 1 and assigned states, for this file only.
    boxes_.reset();
    QString asked;
    WhenModal([&asked](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        // Ignores any modal that is not a message box.
        if (!box) return;
        asked = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->objectName() == "ReadIncompleteButton") b->click();
    });
    QVERIFY(w_->OpenPath(bare));
    QCOMPARE(asked, QString("Error reading occupancies."));
    QCOMPARE(w_->model().AClength, 1);
    // Ti's assigned state is 4, which matches the charge removed from the file.
    QCOMPARE(w_->model().AC[1].effcharge, 4.0);
    QVERIFY(w_->model().OxidationAssigned);
    QVERIFY(!w_->model().ReaderAutoOxidation);
    // Neither reader flag is left set, so the relaxed reading applies to this one opening only.
    QVERIFY(!w_->model().ReaderDefaultOccupancy);
    // Restored so cleanup has a catcher to release, as after every other test.
    boxes_ = std::make_unique<MessageCatcher>();
}

void MainWindowTests::FailingSteps_ShowTheirStatusAndLeaveTheWindowUsable() {
    QTemporaryDir dir;
    QVERIFY(w_->OpenPath(CopyStructure(dir)));
    const QString title = w_->windowTitle();

    // A file that cannot be read: the one box says what the step's status says.
    const QString missing = dir.filePath("gone.cif");
    {
        Model apart;
        NullSink quiet;
        // The core reads the same missing path alone, giving the exact status message the window
        // should show.
        const Status read = OpenStructure(apart, QDir::toNativeSeparators(missing).toStdString(), quiet);
        QVERIFY(!read.ok());
        boxes_->texts.clear();
        QVERIFY(!w_->OpenPath(missing));
        // The window's single box repeats the core's message word for word.
        QCOMPARE(boxes_->texts, QStringList{QString::fromStdString(read.message())});
    }
    QCOMPARE(w_->windowTitle(), title);
    QCOMPARE(w_->model().Title, std::string("rutile"));

    // A calculation whose bond-valence file is missing: its message, nothing built or saved,
    // and the next calculation with the file found again succeeds.
    Model& m = w_->model();
    // Points the window's own model at a bond-valence file that does not exist.
    m.BVParmPath = QDir::toNativeSeparators(dir.filePath("missing-bvparm.cif")).toStdString();
    {
        // A copy of the model, so running the core alone leaves the window's model untouched.
        Model apart(m);
        NullSink quiet;
        const Status calculated = RunCalculation(apart, quiet);
        QVERIFY(!calculated.ok());
        boxes_->texts.clear();
        Button("CalculateButton")->click();
        QCOMPARE(boxes_->texts, QStringList{QString::fromStdString(calculated.message())});
    }
    QVERIFY(!m.Calculated);
    // No report is shown, as this is the first calculation after opening.
    QVERIFY(Memo()->toPlainText().isEmpty());
    QVERIFY(!Button("SaveAsButton")->isEnabled());
    QVERIFY(!Button("PolGeomButton")->isEnabled());
    // An empty path goes back to the default table, so the next calculation succeeds.
    m.BVParmPath.clear();
    boxes_->texts.clear();
    Button("CalculateButton")->click();
    QVERIFY2(m.Calculated, qPrintable(boxes_->texts.join(" | ")));
    const QString report = Memo()->toPlainText();
    QVERIFY(report.contains("rutile"));

    // A report builder that throws (records fewer than the count says) is caught at the core's
    // boundary: its box, no report, and the window goes on.
    const int cations = m.AClength;
    // Claims one more cation than there are records, so building a report reaches past them and
    // throws.
    m.AClength = m.AC.count() + 1;
    boxes_->texts.clear();
    // The detail switch rebuilds the report and hits the bad count.
    Check("DetailedResults")->click();
    QCOMPARE(boxes_->texts.size(), 1);
    QVERIFY2(boxes_->texts.first().startsWith("Internal error: "), qPrintable(boxes_->texts.first()));
    QVERIFY(Memo()->toPlainText().isEmpty());
    // The window keeps no partial lines.
    QVERIFY(w_->reportLines().empty());
    QVERIFY(!Button("SaveAsButton")->isEnabled());
    m.AClength = cations;
    boxes_->texts.clear();
    // With the count restored, switching back to the summary rebuilds it, and it equals the report
    // shown before.
    Check("DetailedResults")->click();
    QVERIFY(boxes_->texts.isEmpty());
    QCOMPARE(Memo()->toPlainText(), report);
    QVERIFY(Button("SaveAsButton")->isEnabled());
}

#include "test_main_window.moc"
