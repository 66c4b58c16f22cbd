// Calculation settings dialog: reads the settings when shown, validates and writes them on OK.
#include "ui/settings_dialog.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/settings_validation.hpp"
#include "ui/box_sink.hpp"
#include "ui/core_bridge.hpp"
#include "ui/fonts.hpp"
#include "ui/man_coord_dialog.hpp"

namespace quarzel::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Drops every '(' and ')' wherever it stands, not only at the ends, so "(Fe-Mg)" becomes "Fe-Mg";
// the grid's bond-type column shows names this way while the model keeps them bracketed.
std::string NoParentheses(const std::string& s) {
    std::string out;
    for (char ch : s)
        if (ch != '(' && ch != ')') out += ch;
    return out;
}

// Shows a threshold cell reformatted to four decimals, or empty when it is not a number.
class ThresholdDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes only what the cell shows: text that reads as a number is redrawn with four decimals,
    // "1.85" as "1.8500", and anything else is drawn blank. The item keeps the text as typed, and
    // that is what Entries reads and validation checks.
    QString displayText(const QVariant& value, const QLocale&) const override {
        double v = 0;
        if (!ReadNumber(value.toString().toStdString(), v)) return {};
        return Q(FormatNumber("0.0000", v));
    }
};

// The edit has no parent until a layout places it in a group box; the object name is what
// findChild looks up, so renaming it breaks the tests that address edits by name.
QLineEdit* MakeEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignCenter);
    e->setFont(FixedPitchFont(10));
    e->setMaximumWidth(90);
    return e;
}

// The name is optional; unit labels such as "Å" are never looked up and stay unnamed.
QLabel* MakeLabel(const QString& text, const char* name = nullptr) {
    auto* l = new QLabel(text);
    if (name) l->setObjectName(name);
    return l;
}

}  // namespace

// Nearest is copied for indices 1..AClength and 1..AAlength (1-based), so target's AC and AA must
// hold at least that many entries; other per-atom data is left as it is.
void CopySettings(const Model& work, Model& target) {
    target.settings() = work.settings();
    target.IsHydrogen = work.IsHydrogen;
    for (int i = 1; i <= work.AClength; ++i) target.AC[i].Nearest = work.AC[i].Nearest;
    for (int i = 1; i <= work.AAlength; ++i) target.AA[i].Nearest = work.AA[i].Nearest;
}

// m_ is a reference: every handler reads and writes the caller's model, so the dialog must not
// outlive it. The widgets are built first and then loaded from m_.
SettingsDialog::SettingsDialog(Model& m, QWidget* parent) : QDialog(parent), m_(m) {
    setObjectName("BondsDialog");
    setWindowTitle(QStringLiteral("Calculation settings"));
    auto* top = new QVBoxLayout(this);
    // The dialog takes the size its layout asks for and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Threshold option.
    globalOptionsBox_ = new QGroupBox(QStringLiteral("  Use  "));
    globalOptionsBox_->setObjectName("GlobalOptionsRG");
    auto* rgLayout = new QVBoxLayout(globalOptionsBox_);
    // Button ids 0..2 are ThresOption values; Entries stores checkedId as is, so the order of
    // items must match that numbering.
    globalOptions_ = new QButtonGroup(this);
    const char* items[3] = {"Global coordination thresholds", "Bond-type specific thresholds",
                            "Polyhedron specific thresholds"};
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromLatin1(items[i]));
        rb->setObjectName(QStringLiteral("GlobalOptionsRG%1").arg(i));
        globalOptions_->addButton(rb, i);
        rgLayout->addWidget(rb);
    }
    // This stays the choice when ExZeroW is set, because loading then skips the radio buttons;
    // that is how OK comes to store ThresOption 0 in that case.
    globalOptions_->button(0)->setChecked(true);  // the form's design value
    top->addWidget(globalOptionsBox_);

    auto* thresholds = new QHBoxLayout;
    auto* groupBox1 = new QGroupBox(QStringLiteral(" Global coordination thresholds "));
    groupBox1->setObjectName("GroupBox1");
    auto* g1 = new QGridLayout(groupBox1);
    maxCoordRadLabel_ = MakeLabel(QStringLiteral("Maximum coordination radius"), "MaxCoordRadLabel");
    maxGlobalEdit_ = MakeEdit("MaxGlobalEdit");
    hydrogenRadiusLabel_ = MakeLabel(QStringLiteral("Hydrogen coordination radius"), "HydrogenRadiusLabel");
    hydrogenRadiusEdit_ = MakeEdit("HydrogenRadiusEdit");
    g1->addWidget(maxCoordRadLabel_, 0, 0);
    g1->addWidget(maxGlobalEdit_, 0, 1);
    g1->addWidget(MakeLabel(QStringLiteral("Å")), 0, 2);
    g1->addWidget(hydrogenRadiusLabel_, 1, 0);
    g1->addWidget(hydrogenRadiusEdit_, 1, 1);
    g1->addWidget(MakeLabel(QStringLiteral("Å")), 1, 2);
    // The empty third row takes the spare height, so the two radius rows stay at the top when the
    // box is stretched to the grid's height.
    g1->setRowStretch(2, 1);
    thresholds->addWidget(groupBox1);

    auto* groupBox2 = new QGroupBox(QStringLiteral("  Bond-type specific coordination thresholds  "));
    groupBox2->setObjectName("GroupBox2");
    auto* g2 = new QVBoxLayout(groupBox2);
    btGrid_ = new QTableWidget(0, 2);
    btGrid_->setObjectName("BTGrid");
    btGrid_->setHorizontalHeaderLabels({QStringLiteral("Bond type"), QStringLiteral("Maximum bond length")});
    btGrid_->verticalHeader()->setVisible(false);
    btGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Only the length column is reformatted; the bond-type column is plain text.
    btGrid_->setItemDelegateForColumn(1, new ThresholdDelegate(btGrid_));
    btGrid_->setMinimumSize(300, 140);
    g2->addWidget(btGrid_);
    thresholds->addWidget(groupBox2);
    top->addLayout(thresholds);

    nearestCheckBox_ = new QCheckBox(QStringLiteral(" Limit coordination radius using distance to the nearest central atom"));
    nearestCheckBox_->setObjectName("NearestCheckBox");
    excludeCheckBox_ = new QCheckBox(QStringLiteral(" Exclude ligands with zero-weight bonds from coordination polyhedra"));
    excludeCheckBox_->setObjectName("ExcludeCheckBox");
    iteratedEconCheckBox_ = new QCheckBox(QStringLiteral(" Use iterated weighted average distance"));
    iteratedEconCheckBox_->setObjectName("IteratedECONCheckBox");
    chardiCheckBox_ = new QCheckBox(QStringLiteral(" Use CHARDI2015 iteration method"));
    chardiCheckBox_->setObjectName("ChardiCheckBox");
    for (auto* cb : {nearestCheckBox_, excludeCheckBox_, iteratedEconCheckBox_, chardiCheckBox_})
        top->addWidget(cb);

    auto* endGB = new QGroupBox(QStringLiteral(" Iteration convergence limit for heteroligand structures... "));
    endGB->setObjectName("EndIterationGB");
    auto* eg = new QGridLayout(endGB);
    // Ids 0..2 are EndItOption values, read back by checkedId in Entries.
    endIteration_ = new QButtonGroup(this);
    const char* endItems[3] = {"Maximum ΔDj difference between cycles", "MAPD improvement less than",
                               "Force one iteration cycle"};
    for (int i = 0; i < 3; ++i) {
        // fromUtf8 because the first label holds "Δ"; the threshold labels above are plain ASCII
        // and use fromLatin1.
        auto* rb = new QRadioButton(QString::fromUtf8(endItems[i]));
        rb->setObjectName(QStringLiteral("EndIterationRG%1").arg(i));
        endIteration_->addButton(rb, i);
        eg->addWidget(rb, i, 0);
    }
    heteroThresholdEdit_ = MakeEdit("HeteroThresholdEdit");
    mapdImprovEdit_ = MakeEdit("MAPDImprovEdit");
    // Only the first two options take a value; "Force one iteration cycle" has no edit beside it.
    eg->addWidget(heteroThresholdEdit_, 0, 1);
    eg->addWidget(mapdImprovEdit_, 1, 1);
    eg->addWidget(MakeLabel(QStringLiteral("%")), 1, 2);
    top->addWidget(endGB);

    auto* geomGB = new QGroupBox(QStringLiteral(" Approximation of ideal polyhedron"));
    auto* gg = new QGridLayout(geomGB);
    minDihEdit_ = MakeEdit("MinDihEdit");
    maxSplitDistEdit_ = MakeEdit("MaxSplitDistEdit");
    gg->addWidget(MakeLabel(QStringLiteral("Minimum dihedral angle to merge adjacent faces into a \"flat\" face"), "Label1"), 0, 0);
    gg->addWidget(minDihEdit_, 0, 1);
    gg->addWidget(MakeLabel(QStringLiteral("°")), 0, 2);
    gg->addWidget(MakeLabel(QStringLiteral("Maximum distance between atoms in split positions")), 1, 0);
    gg->addWidget(maxSplitDistEdit_, 1, 1);
    gg->addWidget(MakeLabel(QStringLiteral("Å")), 1, 2);
    top->addWidget(geomGB);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName("OKbutton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("CancelButton");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    // ----- FormShow -----
    maxGlobalEdit_->setText(Q(FormatNumber("0.0", m_.MaxR)));
    hydrogenRadiusEdit_->setText(Q(FormatNumber("0.0", m_.MaxH)));
    minDihEdit_->setText(Q(FormatNumber("0.0", m_.MinDih)));
    maxSplitDistEdit_->setText(Q(FormatNumber("0.0", m_.MaxSDist)));
    // Three decimals here, one for the other edits, so a threshold of 0.005 shows as "0.005" and
    // not "0.0".
    heteroThresholdEdit_->setText(Q(FormatNumber("0.000", m_.Threshold)));
    mapdImprovEdit_->setText(Q(FormatNumber("0.0", m_.MAPDImprovement)));

    // MaxBondLengths is 1-based: entry i goes to grid row i-1, with fields 1 and 2 the two atom
    // names and field 3 the length text.
    btGrid_->setRowCount(m_.BondTypesNr);
    for (int i = 1; i <= m_.BondTypesNr; ++i) {
        const auto& row = m_.MaxBondLengths[i];
        auto* type = new QTableWidgetItem(Q(NoParentheses(row[1]) + " : " + NoParentheses(row[2])));
        // The type column is read-only; Entries takes the names from the model, not from this
        // cell.
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        btGrid_->setItem(i - 1, 0, type);
        double v = 0;
        // A length that reads as a number shows with four decimals ("2.5" as "2.5000"); otherwise
        // the raw text stays, so an invalid stored value is still visible.
        const std::string shown = ReadNumber(row[3], v) ? FormatNumber("0.0000", v) : row[3];
        btGrid_->setItem(i - 1, 1, new QTableWidgetItem(Q(shown)));
    }

    ok->setFocus();
    excludeCheckBox_->setChecked(m_.ExZeroW);
    nearestCheckBox_->setChecked(m_.NearestLimit);
    // The box is the inverse of NonIt: checked means NonIt is false.
    iteratedEconCheckBox_->setChecked(!m_.NonIt);
    chardiCheckBox_->setChecked(m_.ChardiIT);

    // With zero-weight bonds excluded, the whole threshold choice is disabled and the radio stays
    // on 0, whatever ThresOption holds.
    if (m_.ExZeroW) {
        SetGridEnabled(false);
        SetRadiusEnabled(false);
        globalOptionsBox_->setEnabled(false);
    } else {
        // A ThresOption outside 0..2 falls back to 0, the global thresholds.
        const int item = m_.ThresOption >= 0 && m_.ThresOption <= 2 ? m_.ThresOption : 0;
        globalOptions_->button(item)->setChecked(true);
        ApplyThresholdEnabling(item);
    }
    // An EndItOption outside 0..2 falls back to 1, the MAPD limit.
    const int endItem = m_.EndItOption >= 0 && m_.EndItOption <= 2 ? m_.EndItOption : 1;
    endIteration_->button(endItem)->setChecked(true);
    // setChecked does not emit idClicked, so the edits' enabled state is set here by hand.
    EndIterationRGClick();

    // idClicked fires only on clicks, not on the setChecked calls above, so loading a ThresOption
    // of 2 does not open the manual coordination dialog.
    connect(globalOptions_, &QButtonGroup::idClicked, this, [this](int id) { GlobalOptionsRGClick(id); });
    connect(excludeCheckBox_, &QCheckBox::clicked, this, [this] { ExcludeCheckBoxClick(); });
    connect(endIteration_, &QButtonGroup::idClicked, this, [this] { EndIterationRGClick(); });
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::OKbuttonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The labels are switched along with the edits, so each row greys out as a whole.
void SettingsDialog::SetRadiusEnabled(bool on) {
    maxGlobalEdit_->setEnabled(on);
    hydrogenRadiusEdit_->setEnabled(on);
    maxCoordRadLabel_->setEnabled(on);
    hydrogenRadiusLabel_->setEnabled(on);
}

void SettingsDialog::SetGridEnabled(bool on) { btGrid_->setEnabled(on); }

void SettingsDialog::ApplyThresholdEnabling(int item) {
    switch (item) {
        case 0:
            SetGridEnabled(false);
            SetRadiusEnabled(true);
            // The hydrogen radius matters only when the last search met hydrogen cations.
            hydrogenRadiusEdit_->setEnabled(m_.IsHydrogen);
            hydrogenRadiusLabel_->setEnabled(m_.IsHydrogen);
            break;
        case 1:
            SetGridEnabled(true);
            SetRadiusEnabled(false);
            break;
        default:
            SetGridEnabled(false);
            SetRadiusEnabled(false);
            break;
    }
}

void SettingsDialog::GlobalOptionsRGClick(int item) {
    if (item == 0) {
        SetGridEnabled(false);
        SetRadiusEnabled(true);
        return;
    }
    if (item == 1) {
        ApplyThresholdEnabling(1);
        return;
    }
    // Per-centre thresholds: the manual coordination dialog starts from the largest radius.
    m_.MaxR = 4.0;
    maxGlobalEdit_->setText(QStringLiteral("4.0"));
    SetRadiusEnabled(false);
    ManCoordDialog mcd(m_, this);
    // After OK in the manual coordination dialog, both limits are cleared here and ExZeroW in the
    // model, to match the per-centre thresholds just set.
    if (mcd.exec() == kManCoordOk) {
        nearestCheckBox_->setChecked(false);
        excludeCheckBox_->setChecked(false);
        m_.ExZeroW = false;
        SetGridEnabled(false);
    }
}

// On unchecking, the enabled state follows the checked option: 0 enables the radii; 1 or 2 enables
// the grid.
void SettingsDialog::ExcludeCheckBoxClick() {
    if (excludeCheckBox_->isChecked()) {
        SetGridEnabled(false);
        SetRadiusEnabled(false);
        globalOptionsBox_->setEnabled(false);
        return;
    }
    globalOptionsBox_->setEnabled(true);
    nearestCheckBox_->setEnabled(true);
    if (globalOptions_->checkedId() == 0) {
        SetRadiusEnabled(true);
        SetGridEnabled(false);
    } else {
        SetGridEnabled(true);
        SetRadiusEnabled(false);
    }
}

// Only the chosen option's edit is enabled; with option 2 both stay disabled.
void SettingsDialog::EndIterationRGClick() {
    const int item = endIteration_->checkedId();
    heteroThresholdEdit_->setEnabled(item == 0);
    mapdImprovEdit_->setEnabled(item == 1);
}

// Collects the raw texts without parsing; CheckSettings and ApplyEntries do the parsing. Bond-type
// names come from the model, bracketed as stored, and only the length comes from the grid, read as
// an empty string when the cell has no item.
SettingsEntries SettingsDialog::Entries() const {
    auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
    SettingsEntries e;
    e.ThresOption = globalOptions_->checkedId();
    e.MaxR = text(maxGlobalEdit_);
    e.MaxH = text(hydrogenRadiusEdit_);
    for (int r = 0; r < m_.BondTypesNr; ++r) {
        const auto& row = m_.MaxBondLengths[r + 1];
        const auto* cell = btGrid_->item(r, 1);
        e.BondTypes.push_back({row[1], row[2], cell ? cell->text().toStdString() : std::string()});
    }
    e.NearestLimit = nearestCheckBox_->isChecked();
    e.ExZeroW = excludeCheckBox_->isChecked();
    e.NonIt = !iteratedEconCheckBox_->isChecked();
    e.ChardiIT = chardiCheckBox_->isChecked();
    e.EndItOption = endIteration_->checkedId();
    e.Threshold = text(heteroThresholdEdit_);
    e.MAPDImprovement = text(mapdImprovEdit_);
    e.MinDih = text(minDihEdit_);
    e.MaxSDist = text(maxSplitDistEdit_);
    return e;
}

bool SettingsDialog::Validate() {
    // The same checks, in the same order and with the same messages, as the command line's.
    const SettingsEntries e = Entries();
    BoxSink boxes(this);
    // ShowOutcome returns whether the check's status is ok; its messages appear as boxes only
    // after the check returns.
    return ShowOutcome(boxes, [&](MessageSink& s) { return CheckSettings(e, s); });
}

// Entries is built a second time rather than passed on from Validate; the two calls read the same
// widgets, so both see the same values.
void SettingsDialog::OKbuttonClick() {
    // A failed check returns before ApplyEntries, so the model keeps every value and the dialog
    // stays open.
    if (!Validate()) return;
    const SettingsEntries e = Entries();
    BoxSink boxes(this);
    // Only a successful apply closes the dialog, with result kSettingsOk (500); a failed apply
    // leaves it open.
    if (ShowOutcome(boxes, [&](MessageSink& s) { return ApplyEntries(m_, e, s); })) done(kSettingsOk);
}

}  // namespace quarzel::ui
