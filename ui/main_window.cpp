// Main window: controls, enabling rules and the handlers that run the core's stages.
#include "ui/main_window.hpp"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "ui/about_dialog.hpp"
#include "ui/core_bridge.hpp"
#include "ui/fonts.hpp"
#include "ui/polyhedron_scene.hpp"
#include "ui/polyhedron_view.hpp"
#include "ui/shape_table_dialog.hpp"
#include "ui/report_view.hpp"
#include "ui/settings_dialog.hpp"

namespace quarzel::ui {

namespace {

// Pixel widths of the twelve site-table columns, in the order of the titles below. The last three
// are 1 pixel wide, which the minimum section size of 1 set in BuildWidgets allows. Their sum is
// 758, the figure showEvent starts from when it sizes the structure half.
const int kSiteColumnWidths[12] = {35, 123, 160, 74, 70, 75, 75, 75, 68, 1, 1, 1};
// Titles of the twelve site-table columns. ShowStructure fills only the first nine ("No." to
// "Occupancy"), so the 1-pixel columns "Ro", "" and "Symbol" stay empty.
const char* const kSiteColumnTitles[12] = {"No.", "Label", "Site population", "Oxidation nr.",
                                           "Multiplicity", "X", "Y", "Z", "Occupancy", "Ro", "",
                                           "Symbol"};
// Same order as the cell pointers in ShowStructure (a, b, c, alpha, beta, gamma), so label i and
// panel i show the same value.
const char* const kCellNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
const char* const kCellPanelNames[6] = {"aPanel",     "bPanel",    "cPanel",
                                        "alphaPanel", "betaPanel", "gammaPanel"};
// These captions also serve as state. The view handlers compare a button's current text with them
// to decide which way to switch, so changing a string here changes what a click does.
const char* const kAnionCentred = ">> Anion-centered";
const char* const kCationCentred = ">> Cation-centered";
const char* const kGeometry = "Coordination geometry";
const char* const kChargeDistribution = "Charge distribution";
// AddRecentFile cuts the stored list to this many entries.
const int kMaxRecent = 8;

// Builds a read-only value display: a sunken framed label, centred and at least 70 pixels wide.
// The caller owns it until it is added to a layout, which reparents it to the layout's widget.
QLabel* MakePanel(const char* name) {
    auto* panel = new QLabel;
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(70);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

// Buttons that need a loaded structure are created disabled. ShowStructure and the calculation
// handlers enable them later.
QPushButton* MakeButton(const char* name, const char* caption, bool enabled) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(name);
    b->setEnabled(enabled);
    return b;
}

// Converts core strings to Qt strings. The bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// "Maximum coordination radius too low for X." with what the user can do about it under the
// thresholds in use; other messages as they are.
std::string WithRadiusHint(const std::string& text, int thresOption) {
    // Only the radius-too-low message gets a hint, as decided by IsRadiusTooLowMessage. Every
    // other text is returned unchanged.
    if (!IsRadiusTooLowMessage(text)) return text;
    std::string hint;
    // The hint follows the threshold mode captured when the calculation started. With 2 the user
    // is sent to the manual coordination dialog, with 1 to the bond-type thresholds, and with any
    // other value, 0 included, to the global radius.
    switch (thresOption) {
        case 2:
            hint = "The polyhedron specific thresholds give this centre no ligand. Open "
                   "\"Calculation settings...\" and set its coordination in the manual coordination "
                   "dialog (\"Polyhedron specific thresholds\"), or choose global or bond-type "
                   "specific thresholds.";
            break;
        case 1:
            hint = "Raise the bond-type specific thresholds of this centre in \"Calculation "
                   "settings...\", or choose global thresholds.";
            break;
        default:
            hint = "Raise the maximum coordination radius in \"Calculation settings...\".";
            break;
    }
    // A blank line separates the core's message from the hint. For example, with option 1 the
    // result is the message, "\n\n", then the bond-type advice.
    return text + "\n\n" + hint;
}

}  // namespace

// The window owns the model and the file chooser. The default chooser opens dialogs, and
// SetFileChooser can replace it. The status callback is set only after BuildWidgets, because the
// lambda writes to bvParmStatus_, which BuildWidgets creates. BuildMenu runs before
// SetDefaultSettings, and it already stores the saved parameter path in the model.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      model_(std::make_unique<Model>()),
      sink_(this),
      chooser_(std::make_unique<DialogFileChooser>()) {
    setObjectName("Ostrel");
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    // PlaceOnScreen compares the screen with this maximum to choose between maximising and
    // centring.
    setMaximumSize(2560, 1440);
    BuildWidgets();
    BuildMenu();
    // The core's status line names the bond-valence parameters in use.
    sink_.onStatus = [this](const std::string& text) { bvParmStatus_->setText(Q(text)); };
    // Start-up settings.
    detailedResults_->setChecked(false);
    SetDefaultSettings(*model_);
    // loaded_ is still false here, so the status shows either the saved parameter path or the
    // default-table text.
    UpdateBVParmStatus();
}

MainWindow::~MainWindow() = default;

// Every open and save dialog in this file goes through chooser_, so replacing it changes all of
// them at once.
void MainWindow::SetFileChooser(std::unique_ptr<FileChooser> chooser) { chooser_ = std::move(chooser); }

// Builds the structure half (file row, buttons, options, cell, space group, site table) and the
// report half in a splitter, then the hidden polyhedron dock, the shortcuts and the signal
// connections. The member pointers kept here are what the handlers enable, disable and fill later.
void MainWindow::BuildWidgets() {
    auto* central = new QWidget;
    auto* centralLayout = new QHBoxLayout(central);
    // Structure and report share the width through a splitter; the structure side starts wide
    // enough for the whole site table (see showEvent).
    halves_ = new QSplitter(Qt::Horizontal);
    halves_->setObjectName("HalvesSplitter");
    // Neither half can be dragged down to zero width.
    halves_->setChildrenCollapsible(false);
    centralLayout->addWidget(halves_);

    // ----- left half: the structure -----
    auto* left = new QWidget;
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);

    auto* fileRow = new QHBoxLayout;
    openFileButton_ = MakeButton("OpenFileButton", "Open...", true);
    fileNamePanel_ = MakePanel("FileNamePanel");
    fileNamePanel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An Ignored horizontal policy keeps a long path from widening the window. ShowStructure
    // chooses the alignment so that the end of the path stays visible.
    fileNamePanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileRow->addWidget(openFileButton_);
    fileRow->addWidget(fileNamePanel_, 1);
    lv->addLayout(fileRow);

    auto* buttonRow = new QHBoxLayout;
    bondsButton_ = MakeButton("BondsButton", "Calculation settings...", false);
    calculateButton_ = MakeButton("CalculateButton", "Calculate", false);
    saveAsButton_ = MakeButton("SaveAsButton", "Save as...", false);
    aboutButton_ = MakeButton("AboutButton", "About...", true);
    quitButton_ = MakeButton("QuitButton", "Quit", true);
    for (auto* b : {bondsButton_, calculateButton_, saveAsButton_, aboutButton_, quitButton_})
        buttonRow->addWidget(b);
    buttonRow->addStretch();
    lv->addLayout(buttonRow);

    auto* checkRow = new QHBoxLayout;
    detailedResults_ = new QCheckBox(QStringLiteral("Detailed results        "));
    detailedResults_->setObjectName("DetailedResults");
    omitCheckBox_ = new QCheckBox(QStringLiteral("Show zero-weight bonds"));
    omitCheckBox_->setObjectName("OmitCheckBox");
    // Checked means zero-weight bonds are shown. SyncReportOptions stores the opposite of this
    // state in m.Omit.
    omitCheckBox_->setChecked(true);
    autosaveCheck_ = new QCheckBox(QStringLiteral("Autosave results"));
    autosaveCheck_->setObjectName("AutosaveCheck");
    checkRow->addWidget(detailedResults_);
    checkRow->addWidget(omitCheckBox_);
    checkRow->addWidget(autosaveCheck_);
    checkRow->addStretch();
    lv->addLayout(checkRow);

    auto* cellRow = new QHBoxLayout;
    auto* cellBox = new QGroupBox(QStringLiteral("  Unit-cell  "));
    auto* cellGrid = new QGridLayout(cellBox);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kCellNames[i]));
        label->setAlignment(Qt::AlignCenter);
        cellPanels_[i] = MakePanel(kCellPanelNames[i]);
        cellGrid->addWidget(label, 0, i);
        cellGrid->addWidget(cellPanels_[i], 1, i);
    }
    auto* sgBox = new QGroupBox(QStringLiteral("  Space group  "));
    auto* sgLayout = new QVBoxLayout(sgBox);
    spaceGroupPanel_ = MakePanel("SpaceGroupPanel");
    spaceGroupPanel_->setMinimumWidth(120);
    sgLayout->addWidget(spaceGroupPanel_);
    // The cell box takes three parts of the row's spare width and the space-group box one.
    cellRow->addWidget(cellBox, 3);
    cellRow->addWidget(sgBox, 1);
    lv->addLayout(cellRow);

    cifTime_ = new QLabel(QStringLiteral("Time elapsed:"));
    cifTime_->setObjectName("CifTime");
    // Hidden until a file has been read, when ShowStructure fills in the read time.
    cifTime_->setVisible(false);
    auto* atomsRow = new QHBoxLayout;
    atomsRow->addWidget(new QLabel(QStringLiteral("Atoms")));
    atomsRow->addStretch();
    atomsRow->addWidget(cifTime_);
    lv->addLayout(atomsRow);

    // The row count is left at 0 here. ShowStructure sets it for each file.
    sg2_ = new QTableWidget(0, 12);
    sg2_->setObjectName("SG2");
    sg2_->setFont(FixedPitchFont(9));
    sg2_->verticalHeader()->setVisible(false);
    sg2_->horizontalHeader()->setMinimumSectionSize(1);
    // Column titles in a small, narrow sans font so they fit the fixed column widths.
    QFont headerFont = sg2_->horizontalHeader()->font();
    headerFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                            QStringLiteral("Liberation Sans")});
    headerFont.setStretch(QFont::SemiCondensed);
    headerFont.setPointSize(8);
    sg2_->horizontalHeader()->setFont(headerFont);
    // Rows are the fixed-pitch font height plus 4 pixels, so every row has the same height
    // whatever the header font is.
    sg2_->verticalHeader()->setDefaultSectionSize(QFontMetrics(sg2_->font()).height() + 4);
    sg2_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg2_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList titles;
    for (const char* t : kSiteColumnTitles) titles << QString::fromLatin1(t);
    sg2_->setHorizontalHeaderLabels(titles);
    SetDefaultColumnWidths();
    // A double click on any cell or on any header section restores the column widths above. This
    // undoes user resizing, including widening of the 1-pixel columns.
    connect(sg2_, &QTableWidget::cellDoubleClicked, this, [this] { SetDefaultColumnWidths(); });
    connect(sg2_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { SetDefaultColumnWidths(); });
    lv->addWidget(sg2_, 1);
    lv->addWidget(new QLabel(QStringLiteral("(*) - symmetry generated atoms")));

    // ----- right half: the report -----
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* viewRow = new QHBoxLayout;
    // Starts disabled with the anion caption. Calculate enables it after a successful run.
    showXCenteredButton_ = MakeButton("ShowXCenteredButton", kAnionCentred, false);
    polGeomButton_ = MakeButton("PolGeomButton", kGeometry, false);
    sectionComboLabel_ = new QLabel(QStringLiteral("Go to section:"));
    sectionComboLabel_->setObjectName("SectionComboLabel");
    sectionComboLabel_->setEnabled(false);
    sectionCombo_ = new QComboBox;
    sectionCombo_->setObjectName("SectionCombo");
    sectionCombo_->setFont(FixedPitchFont(9));
    sectionCombo_->setEnabled(false);
    sectionCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Narrow enough for the site table to keep its width at 1366 pixels.
    sectionCombo_->setMinimumContentsLength(8);
    polyhedronButton_ = MakeButton("PolyhedronViewButton", "Polyhedron", true);
    // The checked state follows the dock's hidden state through the visibilityChanged handler, so
    // closing the dock by its own button also unchecks this one.
    polyhedronButton_->setCheckable(true);
    polyhedronButton_->setToolTip(tr("Show the coordination polyhedron of a centre (double click its line in the report)"));
    viewRow->addWidget(showXCenteredButton_);
    viewRow->addWidget(polGeomButton_);
    viewRow->addWidget(polyhedronButton_);
    viewRow->addWidget(sectionComboLabel_);
    viewRow->addWidget(sectionCombo_, 1);
    rv->addLayout(viewRow);
    memo1_ = new QPlainTextEdit;
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1_->setFont(FixedPitchFont(10));
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both scroll bars are always on, so the viewport width does not change when a report of a
    // different size is loaded.
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only, but the keyboard moves through the report (Ctrl+Home, Ctrl+End, pages).
    memo1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // eventFilter sees the viewport's mouse events. That is how a click on a report line selects a
    // polyhedron centre.
    memo1_->viewport()->installEventFilter(this);
    rv->addWidget(memo1_, 1);

    halves_->addWidget(left);
    halves_->addWidget(right);
    // Equal stretch handles later resizing. showEvent sets the first split once.
    halves_->setStretchFactor(0, 1);
    halves_->setStretchFactor(1, 1);
    setCentralWidget(central);

    // The polyhedron view: a dock on the right, hidden until asked for.
    polyhedronDock_ = new QDockWidget(tr("Polyhedron"), this);
    polyhedronDock_->setObjectName("PolyhedronDock");
    polyhedronPanel_ = new PolyhedronPanel;
    polyhedronDock_->setWidget(polyhedronPanel_);
    addDockWidget(Qt::RightDockWidgetArea, polyhedronDock_);
    polyhedronDock_->hide();
    // isHidden rather than the visible argument drives the button, because the argument can be
    // false while the dock is open but covered. The scene is rebuilt only when the dock becomes
    // visible.
    connect(polyhedronDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        polyhedronButton_->setChecked(!polyhedronDock_->isHidden());
        if (visible) UpdatePolyhedronView();
    });
    connect(polyhedronButton_, &QPushButton::clicked, this,
            [this](bool on) { polyhedronDock_->setVisible(on); });
    // The panel gives a 0-based centre index, the same base as polyCentre_.
    connect(polyhedronPanel_, &PolyhedronPanel::centreChosen, this, [this](int i) { ShowPolyhedron(i); });
    connect(polyhedronPanel_, &PolyhedronPanel::exportPngRequested, this, [this] { ExportPolyhedron(false); });
    connect(polyhedronPanel_, &PolyhedronPanel::exportSvgRequested, this, [this] { ExportPolyhedron(true); });
    connect(polyhedronPanel_, &PolyhedronPanel::shapesRequested, this, &MainWindow::ShowShapeTable);
    setAcceptDrops(true);

    // Conventional keys for the main commands.
    calculateButton_->setShortcut(QKeySequence(Qt::Key_F9));
    calculateButton_->setToolTip(tr("Calculate (F9)"));
    saveAsButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsButton_->setToolTip(tr("Save as (Ctrl+S)"));
    bondsButton_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    bondsButton_->setToolTip(tr("Calculation settings (Ctrl+,)"));

    // A permanent widget is not covered by the temporary "Saved"/"Autosaved" messages shown
    // through showMessage.
    bvParmStatus_ = new QLabel;
    bvParmStatus_->setObjectName("BVParmStatus");
    statusBar()->addPermanentWidget(bvParmStatus_);

    connect(openFileButton_, &QPushButton::clicked, this, &MainWindow::OpenCifFile);
    connect(bondsButton_, &QPushButton::clicked, this, &MainWindow::BondsButtonClick);
    connect(calculateButton_, &QPushButton::clicked, this, &MainWindow::CalculateButtonClick);
    connect(saveAsButton_, &QPushButton::clicked, this, &MainWindow::SaveAsButtonClick);
    connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::AboutButtonClick);
    connect(quitButton_, &QPushButton::clicked, this, &QWidget::close);
    // clicked fires only on user action, not on setChecked. So the programmatic changes in the
    // constructor and in ShowReport do not rebuild reports.
    connect(detailedResults_, &QCheckBox::clicked, this, [this] { SectionCom(); });
    connect(omitCheckBox_, &QCheckBox::clicked, this, [this] { OmitCheckBoxClick(); });
    connect(autosaveCheck_, &QCheckBox::clicked, this, [this] { AutosaveCheckClick(); });
    connect(showXCenteredButton_, &QPushButton::clicked, this, [this] { ShowXCenteredButtonClick(); });
    connect(polGeomButton_, &QPushButton::clicked, this, [this] { PolGeomButtonClick(); });
    // activated fires only on a user choice, not on the setCurrentIndex calls in ShowReport, so
    // filling the list does not jump the report.
    connect(sectionCombo_, &QComboBox::activated, this, [this](int i) { SectionComboSelect(i); });
}

// The File menu. recentMenu_ is kept so FillRecentMenu can rebuild it after each opened file.
void MainWindow::BuildMenu() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open..."), this, &MainWindow::OpenCifFile);
    open->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu(tr("Open &recent"));
    recentMenu_->setObjectName("RecentMenu");
    file->addSeparator();
    QAction* bvparm = file->addAction(tr("&Bond-valence parameter file..."), this,
                                      &MainWindow::ChooseBVParmFile);
    bvparm->setObjectName("BVParmAction");
    // Returning to default parameters clears both the model's path and source and the saved
    // setting. Calculate is enabled again so the next run reads the new parameters.
    QAction* bvdefault = file->addAction(tr("&Default bond-valence parameters"), this, [this] {
        model_->BVParmPath.clear();
        model_->BVParmSource.clear();
        QSettings().remove("bvparmPath");
        UpdateBVParmStatus();
        if (loaded_) calculateButton_->setEnabled(true);
    });
    bvdefault->setObjectName("BVParmDefaultAction");
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    QSettings settings;
    // A missing key gives an empty path, which the status and the core treat as "no chosen file".
    model_->BVParmPath = settings.value("bvparmPath").toString().toStdString();
    // Must come after recentMenu_ has been created above.
    FillRecentMenu();
}

void MainWindow::SetDefaultColumnWidths() {
    for (int i = 0; i < 12; ++i) sg2_->setColumnWidth(i, kSiteColumnWidths[i]);
}

// ----- opening a file -----

void MainWindow::OpenCifFile() {
    // The dialog opens in the current structure's folder, or in the process's working directory
    // before any file has been read.
    QString dir = currentFile_.isEmpty() ? QDir::currentPath() : QFileInfo(currentFile_).path();
    const QString path = chooser_->OpenFile(this, tr("Open"), dir, QStringLiteral("CIF files (*.cif);;All files (*)"));
    // A cancelled dialog changes nothing: the structure and its last results stay usable.
    if (path.isEmpty()) return;
    OpenPath(path);
}

// Returns true only when a structure was read and shown. The recent-files menu, dropped files and
// the command line all come in here as well as the Open dialog.
bool MainWindow::OpenPath(const QString& name) {
    // Made absolute so the window title, the recent list and the next Open dialog all use one form
    // of the path. AddRecentFile removes duplicates by exact string.
    const QString path = QFileInfo(name).absoluteFilePath();
    // The reader leaves the model untouched when the file fails half-way, so the previous
    // structure, its results and the window stay exactly as they were.
    const std::string file = QDir::toNativeSeparators(path).toStdString();
    StepBoxes said(sink_);
    // The wait cursor is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status read = OpenStructure(*model_, file, said);
    QApplication::restoreOverrideCursor();
    said.ShowWarnings(read);
    if (!read) {
        // A file without occupancies or oxidation states: the same box offers to read it with
        // occupancy 1 and oxidation states assigned from bond valences.
        if (!IsIncompleteFileMessage(read.message())) {
            sink_.Message(read.message());
            return false;
        }
        // If the user declines, nothing else happens and the caller gets false.
        if (!AskReadIncomplete(this, Q(read.message()))) return false;
        StepBoxes again(sink_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Status reread = OpenIncompleteStructure(*model_, file, again);
        QApplication::restoreOverrideCursor();
        // Show returns false when the second read failed, and then the window keeps its previous
        // structure.
        if (!again.Show(reread)) return false;
    }
    // Set only after a successful read. It gates Calculate, the settings dialog and the file-aware
    // parameter status.
    loaded_ = true;
    ShowStructure(path);
    return true;
}

// Shows a newly read structure. It first resets the report side and the polyhedron and shape
// caches (0 matches neither side, 1 or 2), then fills the path, cell, space group and site table,
// and finally enables the settings and Calculate buttons. With currentResults_ empty, Save does
// nothing until a report is built.
void MainWindow::ShowStructure(const QString& path) {
    Model& m = *model_;
    currentFile_ = QFileInfo(path).absoluteFilePath();
    setWindowTitle(QString::fromUtf8(kWindowCaption) + " - " + QFileInfo(path).fileName());
    AddRecentFile(currentFile_);

    // Report side back to "nothing calculated".
    sectionCombo_->clear();
    sectionCombo_->setEnabled(false);
    sectionComboLabel_->setEnabled(false);
    showXCenteredButton_->setText(kAnionCentred);
    showXCenteredButton_->setEnabled(false);
    polGeomButton_->setText(kGeometry);
    polGeomButton_->setEnabled(false);
    saveAsButton_->setEnabled(false);
    memo1_->clear();
    lines_.clear();
    currentResults_.reset();
    facesCa_ = 0;
    facesFailed_ = false;
    shapesCa_ = 0;
    polyCentre_ = 0;

    // File name: left-aligned when it fits, else right-aligned so the end of the path shows.
    const QString shown = " " + QDir::toNativeSeparators(path) + " ";
    const int width = fileNamePanel_->fontMetrics().horizontalAdvance(shown);
    // For example, a path 420 pixels wide in a panel 300 pixels wide is right-aligned, so the file
    // name at its end stays visible. The panel's width at this moment decides.
    fileNamePanel_->setAlignment((width <= fileNamePanel_->contentsRect().width() ? Qt::AlignLeft
                                                                                  : Qt::AlignRight) |
                                 Qt::AlignVCenter);
    fileNamePanel_->setText(shown);
    fileNamePanel_->setToolTip(QDir::toNativeSeparators(path));

    const std::string* cell[6] = {&m.a, &m.b, &m.c, &m.alpha, &m.beta, &m.gamma};
    for (int i = 0; i < 6; ++i) cellPanels_[i]->setText(Q(*cell[i]));
    spaceGroupPanel_->setText(Q(m.spacegroup));

    std::vector<std::array<std::string, 9>> rows;
    StepBoxes said(sink_);
    // The table is filled from whatever rows holds, even when Show reported a failure.
    said.Show(ShownSiteRows(m, rows, said));
    const int n = static_cast<int>(rows.size());
    sg2_->clearContents();
    // A short table gets empty rows below it, as a long one fills the grid.
    sg2_->setRowCount(n < 100 ? 199 : n);
    // Each row carries nine strings, for columns 0 to 8.
    for (int r = 0; r < n; ++r)
        for (int col = 0; col <= 8; ++col)
            sg2_->setItem(r, col, new QTableWidgetItem(Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)])));

    // The read time in seconds, with three decimals as set by the "0.000" pattern.
    cifTime_->setText("Time elapsed: " + Q(FormatNumber("0.000", m.timeelapsed2)) + " s");
    cifTime_->setVisible(true);

    bondsButton_->setEnabled(true);
    calculateButton_->setEnabled(true);
    calculateButton_->setFocus();
    // The parameter table the first calculation will read, now that the file's folder is known.
    UpdateBVParmStatus();
    UpdatePolyhedronView();
}

// ----- calculation and reports -----

void MainWindow::SyncReportOptions() {
    Model& m = *model_;
    m.DetailedResults = detailedResults_->isChecked();
    m.Omit = !omitCheckBox_->isChecked();
    m.AutoSave = autosaveCheck_->isChecked();
}

void MainWindow::CalculateButtonClick() { Calculate(); }

// Does nothing before a structure is loaded. Results from a new run invalidate the cached faces
// and shape rows, so both are reset before the run. thresOption is captured by value so that any
// radius hint names the threshold mode of this run.
void MainWindow::Calculate() {
    Model& m = *model_;
    if (!loaded_) return;
    SyncReportOptions();
    polGeomButton_->setText(kGeometry);
    facesCa_ = 0;
    facesFailed_ = false;
    shapesCa_ = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int thresOption = m.ThresOption;
    StepBoxes said(sink_, [thresOption](const std::string& text) { return WithRadiusHint(text, thresOption); });
    const Status calculated = RunCalculation(m, said);
    QApplication::restoreOverrideCursor();
    const bool ok = said.Show(calculated);
    UpdateBVParmStatus();
    if (!ok) {
        // The records no longer hold the shown results: nothing may be built or saved from them
        // until a calculation succeeds; the view switch stays so the other view can be tried.
        m.Calculated = false;
        polGeomButton_->setEnabled(false);
        saveAsButton_->setEnabled(false);
        UpdatePolyhedronView();
        return;
    }
    // First argument false: the charge-distribution view, not geometry. The side follows
    // ShowCations and the detail level follows the check box.
    ShowReport(MakeReportKind(false, !m.ShowCations, detailedResults_->isChecked()));
    m.Calculated = true;
    // Stays disabled until a change can alter the results: accepted settings, a new or default
    // parameter file, the autosave toggle, or a new structure. The view switch calls Calculate
    // directly.
    calculateButton_->setEnabled(false);
    showXCenteredButton_->setEnabled(true);
    polGeomButton_->setEnabled(true);
    UpdatePolyhedronView();
}

// Builds a report of the given kind into lines_ and shows it from the top. It then autosaves if
// asked and rebuilds the section list. The zero-weight box is enabled only for detailed
// charge-distribution reports, and is forced off and locked when the settings exclude zero-weight
// bonds.
void MainWindow::ShowReport(ReportKind kind) {
    Model& m = *model_;
    SyncReportOptions();
    // Build.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StepBoxes said(sink_);
    const Status built = BuildReport(m, kind, lines_, said);
    QApplication::restoreOverrideCursor();
    if (!said.Show(built)) {
        // Nothing to show or save; the view switches stay so another report can be tried.
        memo1_->clear();
        currentResults_.reset();
        saveAsButton_->setEnabled(false);
        return;
    }
    // Save is enabled only while autosave is off. With autosave on, the file is written below
    // instead.
    if (!autosaveCheck_->isChecked()) saveAsButton_->setEnabled(true);

    // Show.
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines_.size()));
    for (const auto& line : lines_) text << Q(line);
    // The lines are joined with newlines, so the text blocks follow the order of lines_.
    // ReportLineClicked maps a clicked block back to its line.
    memo1_->setPlainText(text.join('\n'));
    // A new report starts at its top-left corner, caret and scroll bars included.
    memo1_->moveCursor(QTextCursor::Start);
    memo1_->verticalScrollBar()->setValue(memo1_->verticalScrollBar()->minimum());
    memo1_->horizontalScrollBar()->setValue(memo1_->horizontalScrollBar()->minimum());
    // Recorded only after a successful build. Save and the zero-weight toggle rebuild or write
    // this kind.
    currentResults_ = kind;

    // Autosave next to the input file; a failure is reported and changes nothing else.
    if (autosaveCheck_->isChecked()) {
        const std::string file = AutosaveFile(m, kind);
        if (ShowOutcome(sink_, [&](MessageSink& s) { return WriteLines(file, lines_, s); }))
            statusBar()->showMessage(tr("Autosaved %1").arg(QDir::toNativeSeparators(Q(file))));
    }

    // Section list and boxes.
    QStringList items;
    // An empty section list leaves the combo disabled and unselected.
    for (const auto& item : SectionList(kind)) items << Q(item);
    if (!items.isEmpty()) {
        sectionCombo_->setEnabled(true);
        sectionCombo_->clear();
        sectionCombo_->addItems(items);
        sectionCombo_->setCurrentIndex(0);
        sectionComboLabel_->setEnabled(true);
        // When the settings exclude zero-weight bonds, the box is unchecked and locked.
        // BondsButtonClick sets it back from ExZeroW after the settings change.
        if (IsDetailedReport(kind) && !IsGeometryReport(kind)) {
            if (m.ExZeroW) {
                omitCheckBox_->setChecked(false);
                omitCheckBox_->setEnabled(false);
            } else {
                omitCheckBox_->setEnabled(true);
            }
        } else {
            omitCheckBox_->setEnabled(false);
        }
    } else {
        sectionCombo_->setEnabled(false);
        sectionCombo_->setCurrentIndex(-1);
        sectionComboLabel_->setEnabled(false);
        omitCheckBox_->setEnabled(false);
    }
    detailedResults_->setEnabled(true);
}

// Handles the detail check box. If results exist, the current view is rebuilt at the new detail
// level. The section list is then enabled for the detailed charge-distribution view.
void MainWindow::SectionCom() {
    Model& m = *model_;
    if (m.Calculated)
        ShowReport(MakeReportKind(m.ShowingPolGeom, !m.ShowCations, detailedResults_->isChecked()));
    if (!m.ShowingPolGeom && detailedResults_->isChecked()) {
        sectionCombo_->setEnabled(true);
        sectionComboLabel_->setEnabled(true);
    }
}

// Rebuilds the shown report. ShowReport's SyncReportOptions reads the new state of the box.
void MainWindow::OmitCheckBoxClick() {
    if (model_->Calculated && currentResults_) ShowReport(*currentResults_);
}

void MainWindow::AutosaveCheckClick() {
    // The button is available exactly when autosave is off and results exist.
    saveAsButton_->setEnabled(!autosaveCheck_->isChecked() && model_->Calculated);
    // Only a read structure can be calculated.
    calculateButton_->setEnabled(loaded_);
}

// The caption names the view a click switches to. Under ">> Anion-centered" cations are shown, so
// a click sets ShowCations false and changes the caption. The switch runs a full calculation
// rather than only rebuilding the report, and the geometry caption is reset because Calculate
// shows the charge distribution.
void MainWindow::ShowXCenteredButtonClick() {
    Model& m = *model_;
    polGeomButton_->setText(kGeometry);
    if (showXCenteredButton_->text() == kAnionCentred) {
        m.ShowCations = false;
        showXCenteredButton_->setText(kCationCentred);
    } else {
        m.ShowCations = true;
        showXCenteredButton_->setText(kAnionCentred);
    }
    Calculate();
}

void MainWindow::PolGeomButtonClick() {
    Model& m = *model_;
    // While geometry is shown the caption reads "Charge distribution". A click then goes back
    // through a full Calculate.
    if (polGeomButton_->text() == kChargeDistribution) {
        polGeomButton_->setText(kGeometry);
        showXCenteredButton_->setEnabled(true);
        Calculate();
        return;
    }
    if (!m.Calculated) return;
    m.ShowingPolGeom = true;
    polGeomButton_->setText(kChargeDistribution);
    const bool detailed = detailedResults_->isChecked();
    showXCenteredButton_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StepBoxes said(sink_);
    const Status measured = RunGeometry(m, said);
    QApplication::restoreOverrideCursor();
    if (!said.Show(measured)) {
        m.ShowingPolGeom = false;
        polGeomButton_->setText(kGeometry);
        showXCenteredButton_->setEnabled(true);
        facesCa_ = 0;
        // With facesFailed_ set, UpdatePolyhedronView does not rerun the geometry stages.
        // Calculate resets the flag.
        facesFailed_ = true;
        UpdatePolyhedronView();
        return;
    }
    m.ShowingPolGeom = true;
    // Records which side's faces the model now holds (1 cations, 2 anions), so the polyhedron view
    // reuses them instead of running the geometry stages again.
    facesCa_ = m.ShowCations ? 1 : 2;
    ShowReport(MakeReportKind(true, !m.ShowCations, detailed));
    UpdatePolyhedronView();
}

void MainWindow::SectionComboSelect(int index) {
    // -1 comes from a cleared combo and is ignored.
    if (index < 0) return;
    JumpToSection(memo1_, sectionCombo_->itemText(index));
}

// ----- settings -----

void MainWindow::BondsButtonClick() {
    if (!loaded_) return;
    // The dialog works on a copy: its distance search must not overwrite the polyhedra of the
    // shown results, which the detail and geometry switches still rebuild reports from.
    auto work = std::make_unique<Model>(*model_);
    // A failure is shown; the dialog opens all the same, to mend the settings that caused it.
    ShowOutcome(sink_, [&](MessageSink& s) { return PrepareSettings(*work, s); });
    SettingsDialog dialog(*work, this);
    // On cancel the working copy is dropped and the shown model is untouched.
    if (dialog.exec() != kSettingsAccepted) return;
    CopySettings(*work, *model_);
    calculateButton_->setEnabled(true);
    // Mirrors the accepted setting: zero-weight bonds are shown unless the settings exclude them.
    omitCheckBox_->setChecked(!model_->ExZeroW);
}

// ----- saving -----

void MainWindow::SaveAsButtonClick() {
    Model& m = *model_;
    if (!currentResults_) return;
    const ReportKind kind = *currentResults_;
    const SaveChoice choice = SaveAsChoice(kind);
    const QString suggested = QDir(Q(m.OutPath)).filePath(Q(m.Title) + choice.suffix);
    int chosen = choice.preselected;
    const QString path = chooser_->SaveFile(this, suggested, choice.filters, choice.preselected, chosen);
    if (path.isEmpty()) return;
    // A failed write shows a message naming the file; the shown report stays as it is.
    const std::string file = QDir::toNativeSeparators(path).toStdString();
    // CSV only when the second filter (index 1) is picked and the report is not detailed.
    // Otherwise the shown lines are written as text.
    const bool csv = chosen == 1 && !IsDetailedReport(kind);
    // The CSV field separator follows the user's decimal separator.
    const std::string separator = QLocale().decimalPoint().toStdString();
    const bool written = ShowOutcome(sink_, [&](MessageSink& s) {
        return csv ? WriteCsv(m, kind, file, separator, s) : WriteLines(file, lines_, s);
    });
    if (written) statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
}

// ----- about, bond-valence file, recent files -----

void MainWindow::AboutButtonClick() {
    // Created once and kept as a child of the window, so later clicks only show and raise the same
    // dialog.
    if (!about_) about_ = new AboutDialog(this);
    about_->show();
    about_->raise();
}

// The dialog starts in the folder of the current parameter file, else in the working directory.
// The choice is saved in QSettings, and BuildMenu reads it at the next start.
void MainWindow::ChooseBVParmFile() {
    const QString start = model_->BVParmPath.empty() ? QDir::currentPath()
                                                     : QFileInfo(Q(model_->BVParmPath)).path();
    const QString path = chooser_->OpenFile(this, tr("Bond-valence parameter file"), start,
                                            QStringLiteral("Bond-valence parameters (*.cif);;All files (*)"));
    if (path.isEmpty()) return;
    model_->BVParmPath = QDir::toNativeSeparators(path).toStdString();
    QSettings().setValue("bvparmPath", path);
    UpdateBVParmStatus();
    // The next calculation must read the new parameters.
    if (loaded_) calculateButton_->setEnabled(true);
}

// Three cases. With a structure loaded, the core resolves the table as a calculation would, and
// its message is shown if it cannot. Before any file, the status shows the saved path or a general
// default text.
void MainWindow::UpdateBVParmStatus() {
    const Model& m = *model_;
    QString text;
    if (loaded_) {
        // The table the next calculation reads, found as the calculation will find it.
        std::string source;
        const Status found = BVParmSourceToUse(m, source);
        text = "Bond-valence parameters: " + Q(found ? source : found.message());
    } else if (!m.BVParmPath.empty()) {
        text = "Bond-valence parameters: " + Q(m.BVParmPath);
    } else {
        text = "Bond-valence parameters: bvsparm.cif if found, else the built-in table";
    }
    bvParmStatus_->setText(text);
}

// Most recent first, without duplicates, at most kMaxRecent entries. For example, [A, B, C]
// becomes [B, A, C] when B is opened again, and a ninth new path pushes out the oldest.
void MainWindow::AddRecentFile(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value("recentFiles").toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecent) recent.removeLast();
    settings.setValue("recentFiles", recent);
    FillRecentMenu();
}

// Rebuilt from the settings each time. Each action captures its own path by value, and the menu is
// disabled when the list is empty.
void MainWindow::FillRecentMenu() {
    recentMenu_->clear();
    const QStringList recent = QSettings().value("recentFiles").toStringList();
    for (const QString& path : recent)
        recentMenu_->addAction(QDir::toNativeSeparators(path), this, [this, path] { OpenPath(path); });
    recentMenu_->setEnabled(!recent.isEmpty());
}

// ----- window placement, splitter, drops -----

void MainWindow::PlaceOnScreen(const QRect& available) {
    const QSize largest = maximumSize();
    if (available.width() <= largest.width() && available.height() <= largest.height()) {
        setGeometry(available);
        showMaximized();
        return;
    }
    // A screen larger than the window may grow: the largest window, centred (a maximised
    // window would stay in the top-left corner).
    QRect frame(QPoint(0, 0), available.size().boundedTo(largest));
    frame.moveCenter(available.center());
    setGeometry(frame);
    showNormal();
}

// Runs its sizing once, at the first show, when the splitter has its real width. Later shows keep
// the user's split.
void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (splitterSized_) return;
    splitterSized_ = true;
    // The structure side gets at least the width of the whole site table (all columns up to
    // "Occupancy" without a horizontal scroll bar), otherwise half of the window.
    const int scrollBar = std::max(sg2_->verticalScrollBar()->sizeHint().width(),
                                   style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sg2_));
    // For example, with a 1-pixel frame and a 16-pixel scroll bar the table needs 2 + 16 + 8 + 758
    // = 784 pixels. In a 1900-pixel splitter with no margins, the left side gets max(784, 950) =
    // 950.
    int table = 2 * sg2_->frameWidth() + scrollBar + 8;
    for (int c = 0; c < sg2_->columnCount(); ++c) table += sg2_->columnWidth(c);
    const QWidget* left = halves_->widget(0);
    const QMargins lm = left->layout()->contentsMargins();
    const int needed = table + lm.left() + lm.right();
    const int total = halves_->width();
    const int leftWidth = std::max(needed, total / 2);
    // The report side gets at least 1 pixel when the table needs more than the whole width, so
    // setSizes never gets a zero or negative size.
    halves_->setSizes({leftWidth, std::max(total - leftWidth, 1)});
}

namespace {

// The local files among dropped URLs.
QStringList DroppedFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    // A drag without any usable file is not accepted, so the window refuses the drop.
    if (!DroppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
    const QStringList files = DroppedFiles(e->mimeData());
    if (files.isEmpty()) return;
    e->acceptProposedAction();
    // One structure at a time: the first file dropped is opened.
    OpenPath(files.first());
}

// ----- polyhedron view -----

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == memo1_->viewport() &&
        (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            const QTextCursor at = memo1_->cursorForPosition(me->position().toPoint());
            ReportLineClicked(at.blockNumber(), e->type() == QEvent::MouseButtonDblClick);
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Works only after a successful calculation. The first whitespace-separated word of the clicked
// line is compared with the labels of the shown side, whose records run from 1 to Length. For
// example, the line "  Fe1   2.01" gives "Fe1", and a match at record 3 sets polyCentre_ to 2. The
// first match wins; a line with no matching label changes nothing.
void MainWindow::ReportLineClicked(int line, bool open) {
    const Model& m = *model_;
    if (!m.Calculated) return;
    const QTextBlock block = memo1_->document()->findBlockByNumber(line);
    if (!block.isValid()) return;
    // A centre's line starts with its label (centre lines, synopsis rows, angle tables).
    QString first = block.text().section(' ', 0, 0, QString::SectionSkipEmpty);
    const int ca = m.ShowCations ? 1 : 2;
    for (int i = 1; i <= m.Length(ca); ++i) {
        if (Q(m.Side(ca)[i].Atomlabel) != first) continue;
        polyCentre_ = i - 1;
        if (open) polyhedronDock_->show();
        UpdatePolyhedronView();
        return;
    }
}

// centre is 0-based. Showing the dock also refreshes the view through the visibility handler.
void MainWindow::ShowPolyhedron(int centre) {
    polyCentre_ = centre;
    polyhedronDock_->show();
    UpdatePolyhedronView();
}

// Refreshes the shape table first, since it is independent of the dock, then builds the polyhedron
// scene only while the dock is open. Without results or centres the panel gets an empty scene.
// Otherwise the centre index is clamped, faces are computed lazily, and the scene is drawn for the
// 1-based centre.
void MainWindow::UpdatePolyhedronView() {
    Model& m = *model_;
    UpdateShapeTable();
    // Built only while the view is open.
    if (polyhedronDock_->isHidden()) return;
    if (!m.Calculated) {
        polyhedronPanel_->SetCentres({}, -1);
        polyhedronPanel_->SetScene(PolyhedronScene{});
        return;
    }
    const int ca = m.ShowCations ? 1 : 2;
    QStringList labels;
    for (int i = 1; i <= m.Length(ca); ++i) labels << Q(m.Side(ca)[i].Atomlabel);
    if (labels.isEmpty()) {
        polyhedronPanel_->SetCentres({}, -1);
        polyhedronPanel_->SetScene(PolyhedronScene{});
        return;
    }
    // For example, with 5 centres a stale polyCentre_ of 7 becomes 4. This is done after the empty
    // case has returned, so the upper bound is never below 0.
    polyCentre_ = std::clamp(polyCentre_, 0, static_cast<int>(labels.size()) - 1);
    // Faces and measures are those of the geometry stages; they run once per calculation when
    // the view first needs them (the report shown is not changed).
    if (facesCa_ != ca && !facesFailed_) {
        const bool shown = m.ShowingPolGeom;
        const double elapsed = m.timeelapsed3;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        StepBoxes said(sink_);
        const Status measured = RunGeometry(m, said);
        QApplication::restoreOverrideCursor();
        m.ShowingPolGeom = shown;
        m.timeelapsed3 = elapsed;
        const bool ok = said.Show(measured);
        // A failure is not retried for this calculation, and the scene is drawn without faces.
        facesCa_ = ok ? ca : 0;
        facesFailed_ = !ok;
    }
    polyhedronPanel_->SetCentres(labels, polyCentre_);
    PolyhedronScene scene;
    // A failure while building the scene is shown as "could not be drawn", and the panel gets the
    // default scene. The last argument says whether the model holds faces for this side.
    ShowOutcome(sink_, [&](MessageSink& s) {
        return RunGuarded(s, "The polyhedron could not be drawn.", [&](MessageSink&) {
            scene = SceneFromModel(m, ca, polyCentre_ + 1, facesCa_ == ca);
            return true;
        });
    });
    if (facesFailed_) scene.note = tr("Faces: the face search stopped (too many faces).");
    polyhedronPanel_->SetScene(scene);
}

// Does nothing when no valid scene is shown. For example, Title "quartz", centre "Si1" and an SVG
// export suggest "quartz-Si1.svg" in OutPath.
void MainWindow::ExportPolyhedron(bool svg) {
    const Model& m = *model_;
    const PolyhedronCanvas* canvas = polyhedronPanel_->Canvas();
    if (!canvas->Scene().valid) return;
    const QString ext = svg ? "svg" : "png";
    const QString suggested = QDir(Q(m.OutPath)).filePath(Q(m.Title) + "-" + canvas->Scene().centre.label + "." + ext);
    int chosen = 0;
    const QString path = chooser_->SaveFile(this, suggested,
                                            {svg ? tr("SVG picture (*.svg)") : tr("PNG picture (*.png)")}, 0, chosen);
    if (path.isEmpty()) return;
    const bool ok = svg ? canvas->SaveSvg(path) : canvas->SavePng(path);
    if (!ok) {
        ShowMessage(this, tr("Cannot write the file %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
}

// ----- shapes table -----

void MainWindow::ShowShapeTable() {
    if (!shapeTable_) {
        shapeTable_ = new ShapeTableDialog(this);
        connect(shapeTable_, &ShapeTableDialog::saveCsvRequested, this, &MainWindow::SaveShapeCsv);
        connect(shapeTable_, &ShapeTableDialog::centreActivated, this, [this](int index) { ShowPolyhedron(index - 1); });
    }
    shapeTable_->show();
    shapeTable_->raise();
    // Called after show because UpdateShapeTable does nothing while the table is hidden.
    UpdateShapeTable();
}

void MainWindow::UpdateShapeTable() {
    // Built only while the table is open; the measures are computed for every centre of the view.
    if (!shapeTable_ || shapeTable_->isHidden()) return;
    const Model& m = *model_;
    if (!m.Calculated) {
        shapeTable_->SetRows({}, tr("No calculation yet."));
        shapesCa_ = 0;
        return;
    }
    const int ca = m.ShowCations ? 1 : 2;
    // shapesCa_ is set before measuring, so a failed measurement is not repeated for the same side
    // until Calculate, a new structure or a missing calculation resets it.
    if (shapesCa_ == ca) return;  // the rows of this calculation and view are shown
    shapesCa_ = ca;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<ShapeRow> rows;
    StepBoxes said(sink_);
    const Status measured = RunGuarded(said, "The shapes could not be measured.", [&](MessageSink&) {
        rows = ShapeRowsOfSide(m, ca);
        return true;
    });
    QApplication::restoreOverrideCursor();
    said.Show(measured);
    shapeTable_->SetRows(std::move(rows), tr("%1: shapes of the %2 polyhedra")
                                              .arg(Q(m.Title), ca == 1 ? tr("cation") : tr("anion")));
}

// Saves the rows the table now shows, with a comma as separator. The suggested name ends in
// "-shapes-C.csv" for cations and "-shapes-A.csv" for anions. Nothing happens when the table is
// empty or the dialog is cancelled.
void MainWindow::SaveShapeCsv() {
    const Model& m = *model_;
    if (!shapeTable_ || shapeTable_->Rows().empty()) return;
    const QString suggested = QDir(Q(m.OutPath)).filePath(Q(m.Title) + (m.ShowCations ? "-shapes-C.csv" : "-shapes-A.csv"));
    int chosen = 0;
    const QString path = chooser_->SaveFile(shapeTable_, suggested, {tr("CSV table (*.csv)")}, 0, chosen);
    if (path.isEmpty()) return;
    // The table as the command line's --shapes writes it, replaced at once or not at all.
    const std::string file = path.toStdString();
    const std::vector<ShapeRow>& rows = shapeTable_->Rows();
    if (ShowOutcome(sink_, [&](MessageSink& s) {
            // WriteLines' status becomes the bool that RunGuarded expects. A failure is reported
            // under the "could not be written" message.
            return RunGuarded(s, "The shapes table could not be written.",
                              [&](MessageSink& to) { return WriteLines(file, ShapeCsvLines(rows, ","), to).ok(); });
        }))
        statusBar()->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace quarzel::ui
