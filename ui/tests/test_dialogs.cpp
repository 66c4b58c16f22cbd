// Settings dialog validation and the manual coordination dialog's rules, on hand-built models.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "model/atoms.hpp"
#include "ui/box_sink.hpp"
#include "ui/file_chooser.hpp"
#include "ui/man_coord_dialog.hpp"
#include "ui/settings_dialog.hpp"
#include "ui/tests/modal_helper.hpp"

using namespace quarzel;
using namespace quarzel::ui;
using quarzel::ui::test::MessageCatcher;
using quarzel::ui::test::WhenModal;

namespace {

// A model as the settings dialog sees it after a file was read: radii set, one bond type.
void SettingsModel(Model& m) {
    // Row 0 of MaxBondLengths is unused; row 1 keeps its names bracketed, as a read file gives
    // them, and its length as "1.7000".
    SetDefaultSettings(m);
    m.MaxR = 4.0;
    m.MaxH = 2.0;
    m.BondTypesNr = 1;
    m.MaxBondLengths[1] = {"", "(Si)", "(O)", "1.7000"};
}

// Ligands at the given distances (labels O1, O2, ...) and second-sphere atoms of the same kind.
void SetCentre(TAtoms& at, const std::string& label, const std::vector<double>& dists,
               const std::vector<std::pair<std::string, double>>& second) {
    // Arrays are 1-based. Ligand labels carry a star ("*O1"), while second-sphere labels are
    // stored exactly as given, with or without one.
    at.Atomlabel = label;
    at.Coor = static_cast<int>(dists.size());
    for (int k = 1; k <= at.Coor; ++k) {
        at.Dist[k] = dists[static_cast<std::size_t>(k - 1)];
        at.BondingAtoms[k] = "*O" + std::to_string(k);
    }
    at.SecSphereCoor = static_cast<int>(second.size());
    for (int q = 1; q <= at.SecSphereCoor; ++q) {
        at.SecSphereAtoms[q] = second[static_cast<std::size_t>(q - 1)].first;
        at.SecSphereDist[q] = second[static_cast<std::size_t>(q - 1)].second;
    }
}

// Octahedral Ti1 with a neighbouring cation (Ti2, 2.10 Å) between its fourth and fifth ligand
// and a split-position partner (Ti3, 1.50 Å) that must never be listed; two more cations and
// one anion centre for navigation.
void CoordModel(Model& m, const QString& dir) {
    SetDefaultSettings(m);
    // The trailing "/" matters: the dialog writes "<Title>-DList.txt" into OutPath, here
    // "octa-DList.txt" in the temporary folder.
    m.OutPath = dir.toStdString() + "/";
    m.Title = "octa";
    m.AClength = 3;
    m.AAlength = 1;
    SetCentre(m.AC[1], "Ti1", {2.05, 2.06, 2.07, 2.08, 2.20, 2.25}, {{"*Ti2", 2.10}, {"Ti3", 1.50}});
    SetCentre(m.AC[2], "Ti2", {1.95, 1.96}, {});
    SetCentre(m.AC[3], "Ti3", {1.90, 2.40, 2.30}, {});
    SetCentre(m.AA[1], "O1", {2.05, 2.05, 2.06}, {});
    // A value no centre's ligands reach, so any write by the dialog shows up.
    m.AC[1].Nearest = 9.0;
}

// Every row must have an item in column c; the helper dereferences it without checking.
QStringList Column(QTableWidget* g, int c) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
    return out;
}

}  // namespace

class DialogTests : public QObject {
    Q_OBJECT
private slots:
    void StepBoxes_ShowWarningsThenTheStatusMessageOnce();
    // Runs before any test, so no test reads or writes the user's own settings.
    void initTestCase() { test::IsolateSettings(settingsDir_); }

    void Settings_EachInvalidEntryIsRefusedWithItsMessage_data();
    void Settings_EachInvalidEntryIsRefusedWithItsMessage();
    void Settings_BoundaryValuesAreAccepted();
    void Settings_ForcedSingleCycleSkipsIterationEdits();
    void Settings_ExcludedZeroWeightsStoreGlobalThresholds();
    void Settings_OkWritesEverySetting();
    void Settings_GridShowsBondTypesWithoutParentheses();

    void ManCoord_ListsLigandsAndCloserSecondSphereAtoms();
    void ManCoord_DoubleClickOnLigandEndsCoordinationThere();
    void ManCoord_DoubleClickOnExcludedSecondSphereRowEndsAtLigandAbove();
    void ManCoord_OkSetsNearestOfEveryCentreAndPolyhedronThresholds();
    void ManCoord_NavigationStopsAtBothEnds();
    void ManCoord_KindSwitchAndResetDiscardChoices();
    void ManCoord_DistanceListHoldsLastCationCentre();
    void ManCoord_CentreWithMoreThanFiftyRows();
    void ManCoord_CancelChangesNothing();
    void ManCoord_ClickWithOnlySecondSphereAboveChangesNothing();
    void ManCoord_CentreWithoutLigands();
    void ManCoord_StartsOnTheMainWindowsView();
    void ManCoord_TitlesInDialogFontEveryColumnShows();
    void ManCoord_WriteErrorAppearsOverTheDialog();
    void MessageBox_ShortTextKeepsWholeTitle();

    void SaveDialog_AddsTheChosenTypesExtension();

private:
    QTemporaryDir settingsDir_;
};

// ----- settings dialog -----

void DialogTests::Settings_EachInvalidEntryIsRefusedWithItsMessage_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A comma as decimal separator is refused rather than read as 4.5.
    QTest::newRow("radius not a number") << "MaxGlobalEdit" << "4,5" << "Invalid Maximum coordination radius.";
    QTest::newRow("radius too high") << "MaxGlobalEdit" << "5.01" << "Maximum coordination radius too high.";
    QTest::newRow("hydrogen radius") << "HydrogenRadiusEdit" << "x" << "Invalid Hydrogen Coordination Radius";
    QTest::newRow("bond length") << "BTGrid" << "abc" << "Invalid Si : O bond length.";
    // An empty field counts as not a number, not as zero.
    QTest::newRow("dihedral not a number") << "MinDihEdit" << "" << "Invalid minimum dihedral angle.";
    // The dihedral range 150..180 is inclusive; the boundary test accepts 150 and 180.
    QTest::newRow("dihedral below range") << "MinDihEdit" << "149.9" << "Invalid minimum dihedral angle (150-180°)";
    QTest::newRow("dihedral above range") << "MinDihEdit" << "180.1" << "Invalid minimum dihedral angle (150-180°)";
    QTest::newRow("split not a number") << "MaxSplitDistEdit" << "0,5" << "Invalid maximum distance for split positions.";
    // The split-distance range 0.2..1.5 is inclusive at both ends.
    QTest::newRow("split below range") << "MaxSplitDistEdit" << "0.19" << "Invalid maximum distance for split positions (0.2-1.5)";
    QTest::newRow("split above range") << "MaxSplitDistEdit" << "1.51" << "Invalid maximum distance for split positions (0.2-1.5)";
    QTest::newRow("MAPD improvement") << "MAPDImprovEdit" << "1..0" << "Invalid MAPD improvement value";
    // This edit is checked only under option 0, which the test selects before typing.
    QTest::newRow("delta Dj") << "HeteroThresholdEdit" << "abc" << "Invalid maximum ΔDj difference";
}

void DialogTests::Settings_EachInvalidEntryIsRefusedWithItsMessage() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Model m;
    SettingsModel(m);
    Model before = m;
    SettingsDialog d(m);
    // The forced-single-cycle test shows junk in the disabled edits being ignored, so the ΔDj edit
    // needs its option chosen to be validated at all.
    if (edit == "HeteroThresholdEdit") d.findChild<QRadioButton*>("EndIterationRG0")->click();
    if (edit == "BTGrid")
        d.findChild<QTableWidget*>("BTGrid")->item(0, 1)->setText(text);
    else
        d.findChild<QLineEdit*>(edit)->setText(text);
    // Created before OK, because the message box is modal: the catcher's 10 ms timer keeps running
    // inside the box's own event loop and closes it, so OKbuttonClick returns.
    MessageCatcher boxes;
    d.OKbuttonClick();
    // Exactly one message: checking stops at the first invalid entry.
    QCOMPARE(boxes.texts, QStringList{message});
    QVERIFY(d.result() != kSettingsOk);
    // Nothing written.
    QCOMPARE(m.ThresOption, before.ThresOption);
    QCOMPARE(m.MaxR, before.MaxR);
    QCOMPARE(m.MinDih, before.MinDih);
    QCOMPARE(m.EndItOption, before.EndItOption);
}

// Each case gets a fresh model and dialog, so one case's accepted value cannot hide another's
// failure; MaxR accepts 5.0 and 0 while 5.01 is refused.
void DialogTests::Settings_BoundaryValuesAreAccepted() {
    struct Case {
        const char* edit;
        const char* text;
    } cases[] = {{"MaxGlobalEdit", "5.0"}, {"MinDihEdit", "150"}, {"MinDihEdit", "180"},
                 {"MaxSplitDistEdit", "0.2"}, {"MaxSplitDistEdit", "1.5"}, {"MaxGlobalEdit", "0"}};
    for (const Case& c : cases) {
        Model m;
        SettingsModel(m);
        SettingsDialog d(m);
        d.findChild<QLineEdit*>(c.edit)->setText(c.text);
        MessageCatcher boxes;
        d.OKbuttonClick();
        // The case's text is the failure note, so a failing case names itself.
        QVERIFY2(boxes.texts.isEmpty(), c.text);
        QCOMPARE(d.result(), kSettingsOk);
    }
}

void DialogTests::Settings_ForcedSingleCycleSkipsIterationEdits() {
    Model m;
    SettingsModel(m);
    SettingsDialog d(m);
    d.findChild<QRadioButton*>("EndIterationRG2")->click();
    auto* hetero = d.findChild<QLineEdit*>("HeteroThresholdEdit");
    auto* mapd = d.findChild<QLineEdit*>("MAPDImprovEdit");
    // Option 2 disables both edits; the junk typed below must then be neither checked nor stored.
    QVERIFY(!hetero->isEnabled());
    QVERIFY(!mapd->isEnabled());
    hetero->setText("junk");
    mapd->setText("junk");
    MessageCatcher boxes;
    d.OKbuttonClick();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(m.EndItOption, 2);
    // The values shown on opening are kept, not the junk.
    QCOMPARE(m.Threshold, 0.005);
    QCOMPARE(m.MAPDImprovement, 1.0);
}

void DialogTests::Settings_ExcludedZeroWeightsStoreGlobalThresholds() {
    Model m;
    SettingsModel(m);
    m.ExZeroW = true;
    m.ThresOption = 1;
    SettingsDialog d(m);
    // With ExZeroW set, the whole threshold choice is disabled even though ThresOption is 1.
    QVERIFY(!d.findChild<QWidget*>("GlobalOptionsRG")->isEnabled());
    QVERIFY(!d.findChild<QWidget*>("BTGrid")->isEnabled());
    QVERIFY(!d.findChild<QWidget*>("MaxGlobalEdit")->isEnabled());
    // No catcher here: the test counts on these settings opening no box.
    d.OKbuttonClick();
    QCOMPARE(d.result(), kSettingsOk);
    // The radio stayed on 0, so the stored option drops from 1 to 0.
    QCOMPARE(m.ThresOption, 0);
    QVERIFY(m.ExZeroW);
}

void DialogTests::Settings_OkWritesEverySetting() {
    Model m;
    SettingsModel(m);
    SettingsDialog d(m);
    // click() emits idClicked, unlike setChecked, so the grid gets enabled just as with a real
    // click.
    d.findChild<QRadioButton*>("GlobalOptionsRG1")->click();
    QVERIFY(d.findChild<QWidget*>("BTGrid")->isEnabled());
    QVERIFY(!d.findChild<QWidget*>("MaxGlobalEdit")->isEnabled());
    // The cell text is stored in the model with four decimals, as the check below expects.
    d.findChild<QTableWidget*>("BTGrid")->item(0, 1)->setText("1.85");
    d.findChild<QRadioButton*>("EndIterationRG0")->click();
    d.findChild<QLineEdit*>("HeteroThresholdEdit")->setText("0.010");
    d.findChild<QLineEdit*>("MinDihEdit")->setText("165.5");
    d.findChild<QLineEdit*>("MaxSplitDistEdit")->setText("1.0");
    // Unchecking "iterated" must set NonIt, the inverted flag.
    d.findChild<QCheckBox*>("IteratedECONCheckBox")->setChecked(false);
    d.findChild<QCheckBox*>("ChardiCheckBox")->setChecked(true);
    d.findChild<QCheckBox*>("NearestCheckBox")->setChecked(true);
    d.OKbuttonClick();
    QCOMPARE(d.result(), kSettingsOk);
    QCOMPARE(m.ThresOption, 1);
    QCOMPARE(m.MaxBondLengths[1][3], std::string("1.8500"));
    QCOMPARE(m.EndItOption, 0);
    QCOMPARE(m.Threshold, 0.010);
    QCOMPARE(m.MinDih, 165.5);
    QCOMPARE(m.MaxSDist, 1.0);
    QVERIFY(m.NonIt);
    QVERIFY(m.ChardiIT);
    QVERIFY(m.NearestLimit);
    QVERIFY(!m.ExZeroW);
}

void DialogTests::Settings_GridShowsBondTypesWithoutParentheses() {
    Model m;
    SettingsModel(m);
    m.BondTypesNr = 2;
    // A multi-element name keeps its hyphen; only the brackets go, and a length of "2.5" shows as
    // "2.5000".
    m.MaxBondLengths[2] = {"", "(Fe-Mg)", "(O)", "2.5"};
    SettingsDialog d(m);
    auto* grid = d.findChild<QTableWidget*>("BTGrid");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QString("Si : O"));
    QCOMPARE(grid->item(1, 0)->text(), QString("Fe-Mg : O"));
    QCOMPARE(grid->item(1, 1)->text(), QString("2.5000"));
    QCOMPARE(d.findChild<QLineEdit*>("MaxGlobalEdit")->text(), QString("4.0"));
    // The threshold shows three decimals, the other edits one.
    QCOMPARE(d.findChild<QLineEdit*>("HeteroThresholdEdit")->text(), QString("0.005"));
    QCOMPARE(d.findChild<QLineEdit*>("MinDihEdit")->text(), QString("170.0"));
}

// ----- manual coordination dialog -----

void DialogTests::ManCoord_ListsLigandsAndCloserSecondSphereAtoms() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    auto* grid = d.findChild<QTableWidget*>("SGMC");
    // Ti2 (2.10 Å) lies between ligands 4 and 5 and is listed once, without number and without
    // its star; Ti3 at 1.50 Å is a split position and never listed.
    QCOMPARE(Column(grid, 0), (QStringList{"1", "2", "3", "4", "", "5", "6"}));
    QCOMPARE(Column(grid, 1), (QStringList{"O1", "O2", "O3", "O4", "Ti2", "O5", "O6"}));
    QCOMPARE(grid->item(4, 2)->text(), QString("2.1000"));
    QCOMPARE(Column(grid, 4), (QStringList{"Y", "Y", "Y", "Y", "Y", "Y", "Y"}));
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("6"));
    // The other cases bear out the format of this entry: the label, the grid's row count, then the
    // coordination number (3 rows with CN 2 give "Ti1 3 2").
    QCOMPARE(d.lists(1)[1][0], std::string("Ti1 7 6"));
}

void DialogTests::ManCoord_DoubleClickOnLigandEndsCoordinationThere() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    auto* grid = d.findChild<QTableWidget*>("SGMC");
    // The argument is the 0-based grid row; row 3 is ligand 4, just above the Ti2 row.
    d.SGMCDblClick(3);  // ligand 4
    QCOMPARE(Column(grid, 4), (QStringList{"Y", "Y", "Y", "Y", "N", "N", "N"}));
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("4"));
    QCOMPARE(d.lists(1)[1][0], std::string("Ti1 7 4"));
    // Rows below the cut are greyed.
    QCOMPARE(grid->item(5, 1)->foreground().color(), QColor(0xC0, 0xC0, 0xC0));
    // Double-clicking an excluded ligand brings every row up to it back in.
    d.SGMCDblClick(6);
    QCOMPARE(Column(grid, 4), (QStringList{"Y", "Y", "Y", "Y", "Y", "Y", "Y"}));
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("6"));
}

void DialogTests::ManCoord_DoubleClickOnExcludedSecondSphereRowEndsAtLigandAbove() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    auto* grid = d.findChild<QTableWidget*>("SGMC");
    d.SGMCDblClick(3);
    // The excluded Ti2 row cuts at the ligand above it, ligand 4, which is where the cut already
    // is; nothing changes.
    d.SGMCDblClick(4);  // the unnumbered Ti2 row, now "N"
    QCOMPARE(Column(grid, 4), (QStringList{"Y", "Y", "Y", "Y", "N", "N", "N"}));
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("4"));
}

void DialogTests::ManCoord_OkSetsNearestOfEveryCentreAndPolyhedronThresholds() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    // Set so that OK can be seen overwriting a centre the user never touched.
    m.AC[2].Nearest = 7.0;
    ManCoordDialog d(m, nullptr, false);
    d.SGMCDblClick(3);
    d.OkButton1Click();
    QCOMPARE(d.result(), kManCoordOk);
    QCOMPARE(m.ThresOption, 2);
    QCOMPARE(m.AC[1].Nearest, 2.08);  // full precision of ligand 4
    QCOMPARE(m.AC[2].Nearest, 1.96);  // untouched centres: their largest distance
    // Ti3's distances are stored unsorted (1.90, 2.40, 2.30), and its Nearest is still the
    // largest.
    QCOMPARE(m.AC[3].Nearest, 2.40);
    QCOMPARE(m.AA[1].Nearest, 2.06);
}

void DialogTests::ManCoord_NavigationStopsAtBothEnds() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    auto* prev = d.findChild<QPushButton*>("PrevButton");
    auto* next = d.findChild<QPushButton*>("NextButton");
    auto* combo = d.findChild<QComboBox*>("CAComboBox");
    // One entry per cation centre, AClength being 3.
    QCOMPARE(combo->count(), 3);
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    next->click();
    QCOMPARE(combo->currentText(), QString("Ti2"));
    QVERIFY(prev->isEnabled());
    next->click();
    QCOMPARE(combo->currentText(), QString("Ti3"));
    QVERIFY(!next->isEnabled());
    // The slot itself refuses to move past the end, not only the disabled button.
    d.NextButtonClick();  // even when called directly, no move past the last centre
    QCOMPARE(combo->currentText(), QString("Ti3"));
    // Ti3's ligands sorted by distance as text: 1.9, 2.3, 2.4.
    QCOMPARE(Column(d.findChild<QTableWidget*>("SGMC"), 2), (QStringList{"1.9000", "2.3000", "2.4000"}));
    prev->click();
    prev->click();
    QCOMPARE(combo->currentText(), QString("Ti1"));
    QVERIFY(!prev->isEnabled());
}

void DialogTests::ManCoord_KindSwitchAndResetDiscardChoices() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    auto* x = d.findChild<QPushButton*>("XCentButton");
    QCOMPARE(x->text(), QString(">> Anion centered"));
    d.SGMCDblClick(3);
    x->click();
    QCOMPARE(x->text(), QString(">> Cation centered"));
    QCOMPARE(d.findChild<QComboBox*>("CAComboBox")->currentText(), QString("O1"));
    QVERIFY(!d.findChild<QPushButton*>("NextButton")->isEnabled());  // a single anion centre
    x->click();
    // The choice survived the switch; Reset discards it.
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("4"));
    d.ResetButtonClick();
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("6"));
    QCOMPARE(d.lists(1)[1][0], std::string("Ti1 7 6"));
}

void DialogTests::ManCoord_DistanceListHoldsLastCationCentre() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    // Written on opening, named after Title, and holding the last cation centre, Ti3.
    QFile f(dir.filePath("octa-DList.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Three leading bytes, then one line per ligand of Ti3 sorted by distance, each the distance
    // and the starred label, with CR LF line ends.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF" "1.9 *O1\r\n2.3 *O3\r\n2.4 *O2\r\n"));
}

void DialogTests::ManCoord_CentreWithMoreThanFiftyRows() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    std::vector<double> dists;
    std::vector<std::pair<std::string, double>> second;
    // Ligand distances run from 2.02 to 3.00 in steps of 0.02.
    for (int k = 0; k < 50; ++k) dists.push_back(2.0 + 0.02 * (k + 1));
    // Ti10..Ti19 at 2.011..2.911, all closer than the last ligand, so all ten are listed: 60 rows
    // in all.
    for (int q = 0; q < 10; ++q) second.push_back({"Ti" + std::to_string(q + 10), 2.011 + 0.1 * q});
    SetCentre(m.AC[1], "Ti1", dists, second);
    ManCoordDialog d(m, nullptr, false);
    auto* grid = d.findChild<QTableWidget*>("SGMC");
    QCOMPARE(grid->rowCount(), 60);
    // Row 59 is ligand 50 at 3.00, since the last second-sphere atom (2.911) comes before it.
    d.SGMCDblClick(59);  // the last ligand
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("50"));
    d.OkButton1Click();
    QCOMPARE(m.AC[1].Nearest, dists.back());
}

void DialogTests::ManCoord_CancelChangesNothing() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    ManCoordDialog d(m, nullptr, false);
    d.SGMCDblClick(3);
    d.findChild<QPushButton*>("CancelButton1")->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // Neither Nearest nor the threshold option is written on cancel.
    QCOMPARE(m.AC[1].Nearest, 9.0);
    QCOMPARE(m.ThresOption, 0);
}

void DialogTests::ManCoord_ClickWithOnlySecondSphereAboveChangesNothing() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    // A neighbouring cation closer than the first ligand heads the list.
    SetCentre(m.AC[1], "Ti1", {2.05, 2.06}, {{"Ti2", 2.01}});
    ManCoordDialog d(m, nullptr, false);
    auto* grid = d.findChild<QTableWidget*>("SGMC");
    QCOMPARE(Column(grid, 1), (QStringList{"Ti2", "O1", "O2"}));
    // Row 0 is the second-sphere atom and has no ligand above it to end at, so the cut is
    // unchanged.
    d.SGMCDblClick(0);
    QCOMPARE(Column(grid, 4), (QStringList{"Y", "Y", "Y"}));
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("2"));
    QCOMPARE(d.lists(1)[1][0], std::string("Ti1 3 2"));
}

void DialogTests::ManCoord_CentreWithoutLigands() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    // With no ligands, the second-sphere atom is not listed either: the grid is empty.
    SetCentre(m.AC[1], "Ti1", {}, {{"Ti2", 3.0}});
    m.AC[1].Nearest = 3.5;
    ManCoordDialog d(m, nullptr, false);
    QCOMPARE(d.findChild<QTableWidget*>("SGMC")->rowCount(), 0);
    QCOMPARE(d.findChild<QLineEdit*>("CNEdit")->text(), QString("0"));
    d.SGMCDblClick(0);  // no rows: nothing to do
    d.OkButton1Click();
    // Nearest keeps its value, yet OK still switches the model to per-polyhedron thresholds.
    QCOMPARE(m.AC[1].Nearest, 3.5);
    QCOMPARE(m.ThresOption, 2);
}

void DialogTests::ManCoord_StartsOnTheMainWindowsView() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    // ShowCations false makes the dialog open on the anion centres.
    m.ShowCations = false;
    m.NearestLimit = true;
    m.ExZeroW = true;
    ManCoordDialog d(m, nullptr, false);
    QVERIFY(!d.showingCations());
    QCOMPARE(d.findChild<QComboBox*>("CAComboBox")->currentText(), QString("O1"));
    QCOMPARE(d.findChild<QPushButton*>("XCentButton")->text(), QString(">> Cation centered"));
    // Opening the dialog turns both limits off.
    QVERIFY(!m.NearestLimit);
    QVERIFY(!m.ExZeroW);
}

// The program's own save dialog: a name typed without extension gets the chosen type's one.
void DialogTests::ManCoord_TitlesInDialogFontEveryColumnShows() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    // Distances at full precision, as a real structure gives them.
    SetCentre(m.AC[1], "Ti1", {2.0512345678901234, 2.0612345678901234, 2.2512345678901234}, {});
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    ManCoordDialog d(m, &owner, false);
    d.show();
    // Column widths are settled only once the window is laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* grid = d.findChild<QTableWidget*>("SGMC");
    QHeaderView* header = grid->horizontalHeader();
    // Titles in the dialog's font, each within its column.
    QCOMPARE(header->font().family(), d.font().family());
    // The header may be fixed-pitch only when the dialog's own font is.
    QVERIFY(!QFontInfo(header->font()).fixedPitch() || QFontInfo(d.font()).fixedPitch());
    const QFontMetrics titles(header->font());
    for (int c = 0; c < 5; ++c)
        QVERIFY2(titles.horizontalAdvance(grid->horizontalHeaderItem(c)->text()) < grid->columnWidth(c),
                 qPrintable(grid->horizontalHeaderItem(c)->text()));
    // The full-precision distances fit their column.
    const QFontMetrics cells(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r)
        QVERIFY2(cells.horizontalAdvance(grid->item(r, 3)->text()) < grid->columnWidth(3), qPrintable(grid->item(r, 3)->text()));
    // At the opening size every column is in view, InCoord included.
    int right = 0;
    for (int c = 0; c < 5; ++c) right += grid->columnWidth(c);
    QVERIFY2(right <= grid->viewport()->width(), qPrintable(QString("%1 > %2").arg(right).arg(grid->viewport()->width())));
    // A zero maximum means no horizontal scrolling at the opening size.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
}

void DialogTests::ManCoord_WriteErrorAppearsOverTheDialog() {
    QTemporaryDir dir;
    Model m;
    CoordModel(m, dir.path());
    // The folder does not exist, so writing the distance list fails when the dialog opens.
    m.OutPath = dir.filePath("missing").toStdString() + "/";  // a folder that does not exist
    QWidget owner;
    owner.setGeometry(300, 200, 900, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QString text;
    bool over = false;
    QTimer poll;
    poll.setInterval(10);
    // The poll records the box's text and whether its centre lies inside the visible dialog's
    // frame, then accepts the box so the test can go on.
    connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // Found through the owner, which is the dialog's parent.
            auto* dialog = owner.findChild<ManCoordDialog*>();
            text = box->text();
            over = dialog && dialog->isVisible() && dialog->frameGeometry().contains(box->frameGeometry().center());
            box->accept();
        }
    });
    poll.start();
    ManCoordDialog d(m, &owner, false);
    d.show();
    // Spins the event loop until the poll has seen a box, up to QTRY_VERIFY's default timeout.
    QTRY_VERIFY(!text.isEmpty());
    QVERIFY2(text.contains("-DList.txt"), qPrintable(text));
    QVERIFY(over);
}

void DialogTests::MessageBox_ShortTextKeepsWholeTitle() {
    QWidget owner;
    owner.show();
    int width = 0;
    QString title;
    // Set up before ShowMessage, which blocks in its modal loop until the timer answers the box.
    WhenModal([&](QWidget* w) {
        width = w->width();
        title = w->windowTitle();
        static_cast<QMessageBox*>(w)->accept();
    });
    ShowMessage(&owner, "x");
    QCOMPARE(title, QString("Q u a r z e l v.1.7"));
    // Room for the whole title beside the title bar's icon and buttons.
    const int needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + 100;
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
}

void DialogTests::SaveDialog_AddsTheChosenTypesExtension() {
    QTemporaryDir dir;
    const QStringList filters = {"Quarzel summary CD-BVS results (*.out)", "CSV summary results (*.csv)"};
    struct Case {
        int preselected;
        int pick;  // -1: keep the preselected type
        const char* suffix;
    } cases[] = {{1, -1, ".csv"}, {1, 0, ".out"}, {0, -1, ".out"}};
    for (const Case& c : cases) {
        WhenModal([&c](QWidget* w) {
            if (c.pick >= 0) {
                auto* types = w->findChild<QComboBox*>("fileTypeCombo");
                types->setCurrentIndex(c.pick);
                // setCurrentIndex emits currentIndexChanged but not activated, so activated is
                // emitted by hand, as a user's pick would do.
                emit types->activated(c.pick);
            }
            w->findChild<QLineEdit*>("fileNameEdit")->setText("result");
            // Queued, so accept runs on a later pass of the dialog's event loop, after the handler
            // has returned.
            QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
        });
        DialogFileChooser chooser;
        int chosen = -1;
        const QString path = chooser.SaveFile(nullptr, dir.filePath("x-CC-S.csv"), filters, c.preselected, chosen);
        QCOMPARE(QFileInfo(path).fileName(), QString("result") + c.suffix);
        // chosen reports the type actually used: the pick, or the preselected type when none was
        // made.
        QCOMPARE(chosen, c.pick >= 0 ? c.pick : c.preselected);
    }
}

QTEST_MAIN(DialogTests)
void DialogTests::StepBoxes_ShowWarningsThenTheStatusMessageOnce() {
    // Each case runs ShowOutcome on a recording sink and compares what was shown, in order, with
    // what the call sent.
    struct Case {
        const char* name;
        std::vector<std::string> said;  // what the call sent to its sink, in order
        Status outcome;
        std::vector<std::string> boxes;  // what is shown, in order
    };
    // The failure is added after the messages unless the last message already reads the same; so
    // {"w1", "fails"} shows "fails" once, and two sent copies of "fails" stay two.
    const Case cases[] = {
        {"success shows every message", {"w1", "w2"}, Status::Ok(), {"w1", "w2"}},
        {"failure shown once, from the status", {"w1", "fails"}, Status::Error("fails"), {"w1", "fails"}},
        {"failure the sink never got", {"w1"}, Status::Error("fails"), {"w1", "fails"}},
        {"a warning worded as the failure", {"fails", "fails"}, Status::Error("fails"), {"fails", "fails"}},
        {"silent success", {}, Status::Ok(), {}},
    };
    for (const Case& c : cases) {
        RecordingSink shown;
        bool shownDuringCall = false;
        const bool ok = ShowOutcome(shown, [&](MessageSink& s) {
            for (const auto& m : c.said) s.Message(m);
            s.Status("status line");
            // True only if something reached the real sink while the call was still running;
            // messages must be held back until it returns.
            shownDuringCall = !shown.messages.empty();
            return c.outcome;
        });
        QVERIFY2(!shownDuringCall, c.name);  // no box while the core works
        QVERIFY2(ok == c.outcome.ok(), c.name);
        QVERIFY2(shown.messages == c.boxes, c.name);
        // The status line passes through exactly once, whatever the outcome.
        QVERIFY2(shown.statuses == std::vector<std::string>{"status line"}, c.name);
    }

    // The wording of the window (a hint added to a message) applies to the failure too.
    RecordingSink shown;
    // The wording applies to every message and to the failure alike, so "fails (hint)" matches the
    // last message and appears once; Show returns false for an error status.
    StepBoxes said(shown, [](const std::string& t) { return t + " (hint)"; });
    said.Message("w");
    said.Message("fails");
    QVERIFY(!said.Show(Status::Error("fails")));
    QCOMPARE(shown.messages, (std::vector<std::string>{"w (hint)", "fails (hint)"}));
}

#include "test_dialogs.moc"
