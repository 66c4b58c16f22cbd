// Manual coordination dialog: per-centre ligand lists, the double-click rule and the result.
#include "ui/man_coord_dialog.hpp"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/text_helpers.hpp"
#include "ui/box_sink.hpp"
#include "ui/core_bridge.hpp"
#include "ui/fonts.hpp"

namespace quarzel::ui {

namespace {

// Second-sphere atoms are listed only between these distances (Å): closer than 2 Å is a split
// position, not a neighbour; 100 marks an atom already listed.
constexpr double kSecondSphereMin = 2.0;
// Values at or above this bound are skipped, so an entry overwritten with kListed can never be
// listed a second time.
constexpr double kSecondSphereMax = 99.0;
constexpr double kListed = 100.0;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Blank-separated column i (from 0), runs of blanks counting as one separator.
std::string Col(const std::string& s, int i) {
    // Walks the string word by word and counts words until the i-th one. For example, Col("  a  b
    // c", 1) skips to "a" (n = 0), then skips the blanks to "b" and returns it. An index past the
    // last word, or an empty string, gives an empty result.
    int n = 0;
    std::size_t p = 0;
    while (p < s.size()) {
        while (p < s.size() && s[p] == ' ') ++p;
        if (p >= s.size()) break;
        std::size_t e = s.find(' ', p);
        if (e == std::string::npos) e = s.size();
        if (n == i) return s.substr(p, e - p);
        ++n;
        p = e;
    }
    return {};
}

// Removes at most one leading '*'; the rest of the label is kept as it is.
std::string NoStar(const std::string& s) { return !s.empty() && s[0] == '*' ? s.substr(1) : s; }

const QColor kExcluded(0xC0, 0xC0, 0xC0);  // silver: atoms outside the coordination

}  // namespace

// Shows messages at once while the dialog is visible, keeps them for showEvent before.
class ManCoordDialog::DeferringSink : public MessageSink {
public:
    explicit DeferringSink(ManCoordDialog& d) : d_(d) {}
    // During the constructor's LoadData the dialog is not yet visible, so messages wait in
    // pending_ until showEvent shows them.
    void Message(const std::string& text) override {
        if (d_.isVisible())
            ShowMessage(&d_, QString::fromStdString(text));
        else
            d_.pending_.push_back(text);
    }

private:
    ManCoordDialog& d_;
};

std::vector<CentreList> BuildCentreLists(const Model& m, int ca, std::vector<std::string>* dlist) {
    const auto& side = m.Side(ca);
    const int count = m.Length(ca);
    // Has one extra slot, so list index i matches centre i of the 1-based side.
    std::vector<CentreList> lists(static_cast<std::size_t>(count) + 1);
    for (int i = 1; i <= count; ++i) {
        const TAtoms& at = side[i];
        struct Lig {
            std::string line;
            double d;
            std::string label;
        };
        std::vector<Lig> ligs;
        for (int k = 1; k <= at.Coor; ++k)
            ligs.push_back({FullPrecision(at.Dist[k]) + " " + at.BondingAtoms[k], at.Dist[k], at.BondingAtoms[k]});
        // stable_sort keeps lines that compare equal in their bonding order.
        std::stable_sort(ligs.begin(), ligs.end(), [](const Lig& x, const Lig& y) { return CaseInsensitiveLess(x.line, y.line); });
        if (dlist) {
            // The list is overwritten for each centre, so after the loop it holds only the last
            // centre's lines.
            dlist->clear();
            for (const auto& l : ligs) dlist->push_back(l.line);
        }
        // Works on a copy of the distances, so marking them with kListed leaves the model
        // untouched.
        std::vector<double> s;
        for (int q = 1; q <= at.SecSphereCoor; ++q) s.push_back(at.SecSphereDist[q]);
        std::vector<std::string> rows;
        int p = 0;
        for (const auto& l : ligs) {
            ++p;
            for (std::size_t q = 0; q < s.size(); ++q) {
                // Ligand numbers p count only ligands, so a ligand's number equals the
                // coordination number obtained when the sphere ends at that ligand.
                if (l.d > s[q] && s[q] > kSecondSphereMin && s[q] < kSecondSphereMax) {
                    rows.push_back("# " + NoStar(at.SecSphereAtoms[static_cast<int>(q) + 1]) + "  " +
                                   FormatNumber("0.0000", s[q]) + " " + FullPrecision(s[q]));
                    s[q] = kListed;
                }
            }
            rows.push_back(std::to_string(p) + " " + NoStar(l.label) + " " + FormatNumber("0.0000", l.d) +
                           " " + FullPrecision(l.d));
        }
        CentreList& list = lists[static_cast<std::size_t>(i)];
        // The header's second word counts all rows, second-sphere rows included. Its third word
        // starts as the model's coordination number and is later the one that SaveGrid stores.
        list.push_back(at.Atomlabel + " " + std::to_string(rows.size()) + " " + std::to_string(at.Coor));
        // Every row starts inside the coordination.
        for (const auto& r : rows) list.push_back(r + " Y");
    }
    return lists;
}

ManCoordDialog::ManCoordDialog(Model& m, QWidget* parent, bool searchSecondSphere)
    : QDialog(parent), m_(m), searchSecondSphere_(searchSecondSphere) {
    setObjectName("MCD");
    setWindowTitle(QStringLiteral("Set Coordination"));
    resize(550, 351);
    auto* top = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Central atom")));
    caComboBox_ = new QComboBox;
    caComboBox_->setObjectName("CAComboBox");
    caComboBox_->setMaxVisibleItems(20);
    caComboBox_->setFont(FixedPitchFont(10));
    caComboBox_->setMinimumContentsLength(12);
    head->addWidget(caComboBox_);
    head->addSpacing(20);
    head->addWidget(new QLabel(QStringLiteral("Coordination number")));
    cnEdit_ = new QLineEdit;
    cnEdit_->setObjectName("CNEdit");
    cnEdit_->setAlignment(Qt::AlignCenter);
    cnEdit_->setMaximumWidth(60);
    head->addWidget(cnEdit_);
    head->addStretch();
    top->addLayout(head);

    sgmc_ = new QTableWidget(0, 5);
    sgmc_->setObjectName("SGMC");
    sgmc_->setFont(FixedPitchFont(10));
    sgmc_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgmc_->setSelectionMode(QAbstractItemView::SingleSelection);
    sgmc_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgmc_->verticalHeader()->setVisible(false);
    // Row height is the fixed-pitch font's line height plus 4 pixels.
    sgmc_->verticalHeader()->setDefaultSectionSize(QFontMetrics(sgmc_->font()).height() + 4);
    // Column titles in the dialog's own font, not the grid's fixed-pitch one (a default QFont()
    // would resolve nothing and inherit the grid's font).
    const QFont dialogFont = font();
    QFont titles(dialogFont.family(), dialogFont.pointSize());
    titles.setStyleHint(QFont::SansSerif);
    sgmc_->horizontalHeader()->setFont(titles);
    sgmc_->setShowGrid(true);
    sgmc_->setToolTip(QStringLiteral("Double click to set the maximum bond length"));
    sgmc_->setHorizontalHeaderLabels({QStringLiteral("Ligand No."), QStringLiteral("Atoms in the coordination sphere"),
                                      QStringLiteral("Distances"), QStringLiteral("ExtDist"), QStringLiteral("InCoord")});
    sgmc_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row under the cursor is taken before the menu opens. Choosing the action on an empty
    // area (row -1) does nothing; on a row it acts like a double-click.
    connect(sgmc_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* set = menu.addAction(QStringLiteral("Set as maximum bond length"));
        const int row = sgmc_->rowAt(pos.y());
        if (menu.exec(sgmc_->viewport()->mapToGlobal(pos)) == set && row >= 0) SGMCDblClick(row);
    });
    connect(sgmc_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { SGMCDblClick(row); });
    top->addWidget(sgmc_, 1);

    auto* buttons = new QHBoxLayout;
    xCentButton_ = new QPushButton(QStringLiteral(">> Anion centered"));
    xCentButton_->setObjectName("XCentButton");
    prevButton_ = new QPushButton(QStringLiteral("< Previous"));
    prevButton_->setObjectName("PrevButton");
    nextButton_ = new QPushButton(QStringLiteral("Next >"));
    nextButton_->setObjectName("NextButton");
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setObjectName("ResetButton");
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName("OkButton1");
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("CancelButton1");
    // No button becomes the default, so pressing Enter in the coordination-number edit clicks none
    // of them.
    for (auto* b : {xCentButton_, prevButton_, nextButton_, reset, ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    // activated fires only on a user's choice, not on the setCurrentIndex calls of Next and
    // Previous, which load the grid themselves.
    connect(caComboBox_, &QComboBox::activated, this, [this](int i) { CAComboBoxSelect(i); });
    connect(prevButton_, &QPushButton::clicked, this, &ManCoordDialog::PrevButtonClick);
    connect(nextButton_, &QPushButton::clicked, this, &ManCoordDialog::NextButtonClick);
    connect(reset, &QPushButton::clicked, this, &ManCoordDialog::ResetButtonClick);
    connect(xCentButton_, &QPushButton::clicked, this, &ManCoordDialog::XCentButtonClick);
    connect(ok, &QPushButton::clicked, this, &ManCoordDialog::OkButton1Click);
    // Cancel writes no Nearest values into the model; only OK does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // ----- FormShow -----
    m_.NearestLimit = false;
    // These two model flags are cleared on every opening, before the lists are built.
    m_.ExZeroW = false;
    // Starts on the side the model shows. Toggling it later is not written back to the model.
    shCations_ = m_.ShowCations;
    // The button names the other side, the one a click switches to.
    xCentButton_->setText(shCations_ ? QStringLiteral(">> Anion centered") : QStringLiteral(">> Cation centered"));
    // Order matters: the combo box and the grid read the lists that LoadData builds, and
    // FitColumns measures the lists of both sides.
    LoadData();
    LoadComboBox(Ca());
    LoadGrid(Ca(), 1);
    FitColumns();
}

void ManCoordDialog::FitColumns() {
    // At least the usual widths; wider where a title or the longest value needs it, so that
    // the full-precision distances and the InCoord column show at the opening size.
    const int usual[5] = {140, 204, 170, 70, 60};
    const QFontMetrics cells(sgmc_->font());
    const QFontMetrics titles(sgmc_->horizontalHeader()->font());
    // Each title gets twice the header margin plus 12 pixels of room.
    const int pad = 2 * sgmc_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, sgmc_) + 12;
    int width[5];
    for (int c = 0; c < 5; ++c)
        width[c] = std::max(usual[c], titles.horizontalAdvance(sgmc_->horizontalHeaderItem(c)->text()) + pad);
    // Only the label and the two distance columns grow with their contents. Row 0 of each list is
    // the header, so it is skipped.
    for (const auto* lists : {&mcCats_, &mcAns_})
        for (const CentreList& list : *lists)
            for (std::size_t r = 1; r < list.size(); ++r)
                for (int c = 1; c < 4; ++c)
                    width[c] = std::max(width[c], cells.horizontalAdvance(Q(Col(list[r], c))) + 12);
    int total = 0;
    for (int c = 0; c < 5; ++c) {
        sgmc_->setColumnWidth(c, width[c]);
        total += width[c];
    }
    // Opening size: every column without a horizontal scroll bar, as far as the screen allows.
    const QMargins margins = layout()->contentsMargins();
    // The width is the columns plus frame, scroll bar and margins. It is capped at the screen
    // width minus 40 but never falls below 550, so on a screen 560 pixels wide the dialog still
    // opens 550 wide.
    int wanted = total + 2 * sgmc_->frameWidth() + sgmc_->verticalScrollBar()->sizeHint().width() + margins.left() +
                 margins.right() + 4;
    if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width() - 40);
    resize(std::max(wanted, 550), 351);
}

void ManCoordDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Messages of the opening (a distance list that cannot be written) appear over the shown
    // dialog, not where an unplaced window would put them.
    if (pending_.empty()) return;
    // Deferring to the event loop lets the dialog be placed first. Moving the messages out and
    // clearing pending_ means that a later show does not repeat them.
    QTimer::singleShot(0, this, [this] {
        const auto messages = std::move(pending_);
        pending_.clear();
        for (const auto& text : messages) ShowMessage(this, Q(text));
    });
}

void ManCoordDialog::LoadData() {
    // The sink lives only for this call and holds a reference to the dialog.
    DeferringSink boxes(*this);
    // Each call's messages, its failure's from its status; the dialog opens all the same.
    auto show = [&boxes](const std::function<Status(MessageSink&)>& call) { ShowOutcome(boxes, call); };
    // Each side's second-sphere search runs just before that side's lists are built from it.
    if (searchSecondSphere_) show([&](MessageSink& s) { return SecondSphere(m_, 1, s); });
    std::vector<std::string> dlist;
    mcCats_ = BuildCentreLists(m_, 1, &dlist);
    // The distance list of the last cation centre, next to the structure file.
    if (m_.AClength > 0) show([&](MessageSink& s) { return WriteLines(m_.OutPath + m_.Title + "-DList.txt", dlist, s); });
    if (searchSecondSphere_) show([&](MessageSink& s) { return SecondSphere(m_, 2, s); });
    mcAns_ = BuildCentreLists(m_, 2, nullptr);
}

void ManCoordDialog::LoadComboBox(int ca) {
    const auto& lists = ca == 1 ? mcCats_ : mcAns_;
    caComboBox_->clear();
    // Combo index i shows list i + 1, labelled by the header's first word. With no centres the
    // index is -1 and both arrows are disabled.
    for (std::size_t i = 1; i < lists.size(); ++i) caComboBox_->addItem(Q(Col(lists[i][0], 0)));
    caComboBox_->setCurrentIndex(caComboBox_->count() > 0 ? 0 : -1);
    UpdateNavigation();
}

void ManCoordDialog::LoadGrid(int ca, int index) {
    const auto& lists = ca == 1 ? mcCats_ : mcAns_;
    // A side with no centres, or any other index outside the lists, empties the grid and the
    // coordination-number edit.
    if (index < 1 || index >= static_cast<int>(lists.size())) {
        sgmc_->setRowCount(0);
        cnEdit_->clear();
        return;
    }
    const CentreList& list = lists[static_cast<std::size_t>(index)];
    const int rows = static_cast<int>(list.size()) - 1;
    sgmc_->clearContents();
    sgmc_->setRowCount(rows);
    cnEdit_->setText(Q(Col(list[0], 2)));
    for (int r = 1; r <= rows; ++r) {
        const std::string& line = list[static_cast<std::size_t>(r)];
        // The number cell of a second-sphere row is left blank. SGMCDblClick and SaveGrid tell
        // these rows apart by that blank cell.
        const bool second = Col(line, 0) == "#";
        for (int c = 0; c < 5; ++c)
            sgmc_->setItem(r - 1, c, new QTableWidgetItem(c == 0 && second ? QString() : Q(Col(line, c))));
    }
    Redraw();
}

void ManCoordDialog::SaveGrid(int ca, int index) {
    auto& lists = ca == 1 ? mcCats_ : mcAns_;
    if (index < 1 || index >= static_cast<int>(lists.size())) return;
    CentreList& list = lists[static_cast<std::size_t>(index)];
    // Keeps the label and the row count and replaces the coordination number with the edit's text.
    list[0] = Col(list[0], 0) + " " + Col(list[0], 1) + " " + cnEdit_->text().toStdString();
    for (int r = 1; r < static_cast<int>(list.size()) && r <= sgmc_->rowCount(); ++r) {
        std::string line;
        for (int c = 0; c < 5; ++c) {
            std::string cell = sgmc_->item(r - 1, c)->text().toStdString();
            // Turns the blank number cell back into "#", so that the stored row keeps its five
            // words and Col still finds its columns.
            if (c == 0 && cell.empty()) cell = "#";
            line += (c ? " " : "") + cell;
        }
        list[static_cast<std::size_t>(r)] = line;
    }
}

void ManCoordDialog::Redraw() {
    const QColor normal = sgmc_->palette().color(QPalette::Text);
    for (int r = 0; r < sgmc_->rowCount(); ++r) {
        // Rows whose InCoord is "Y" keep the normal text colour and left alignment; the others are
        // silver and centred.
        const bool in = sgmc_->item(r, 4)->text() == "Y";
        for (int c = 0; c < 5; ++c) {
            QTableWidgetItem* item = sgmc_->item(r, c);
            item->setForeground(in ? normal : kExcluded);
            item->setTextAlignment(in ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        }
    }
}

void ManCoordDialog::UpdateNavigation() {
    const int i = caComboBox_->currentIndex();
    prevButton_->setEnabled(i > 0);
    // Never past the last centre.
    nextButton_->setEnabled(i >= 0 && i < caComboBox_->count() - 1);
}

void ManCoordDialog::CAComboBoxSelect(int item) {
    // The combo index is 0-based, and the list of the centre it shows is at item + 1.
    LoadGrid(Ca(), item + 1);
    UpdateNavigation();
}

void ManCoordDialog::NextButtonClick() {
    const int i = caComboBox_->currentIndex();
    if (i + 1 >= caComboBox_->count()) return;
    caComboBox_->setCurrentIndex(i + 1);
    UpdateNavigation();
    // i + 2 is the list index of the new combo index i + 1. Nothing is saved here because each
    // double-click has already stored its choice.
    LoadGrid(Ca(), i + 2);
    if (sgmc_->rowCount() > 0) sgmc_->selectRow(0);
}

void ManCoordDialog::PrevButtonClick() {
    const int i = caComboBox_->currentIndex();
    if (i <= 0) return;
    caComboBox_->setCurrentIndex(i - 1);
    UpdateNavigation();
    // The new combo index is i - 1, so its list is at index i.
    LoadGrid(Ca(), i);
    if (sgmc_->rowCount() > 0) sgmc_->selectRow(0);
}

void ManCoordDialog::XCentButtonClick() {
    shCations_ = !shCations_;
    xCentButton_->setText(shCations_ ? QStringLiteral(">> Anion centered") : QStringLiteral(">> Cation centered"));
    // Both sides keep their own lists, so choices made on the other side survive the switch.
    LoadComboBox(Ca());
    LoadGrid(Ca(), 1);
}

void ManCoordDialog::ResetButtonClick() {
    // Rebuilds both sides from the model and discards every choice made so far. The second-sphere
    // search also runs again when enabled.
    LoadData();
    LoadComboBox(Ca());
    LoadGrid(Ca(), 1);
}

// Example rows: "1 A", "#", "2 B", "3 C", all "Y". A double-click on the "#" row sets B and C to
// "N", then sets the "#" row itself to "N" on the way up, ends at row "1 A" and puts 1 into the
// coordination-number edit. Double-clicking "3 C" afterwards marks every row "Y" again and gives
// 3.
void ManCoordDialog::SGMCDblClick(int row) {
    const int rows = sgmc_->rowCount();
    if (row < 0 || row >= rows) return;
    auto in = [this](int r) { return sgmc_->item(r, 4)->text(); };
    // This snapshot lets a click that reaches no ligand row be undone completely.
    std::vector<QString> before(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) before[static_cast<std::size_t>(r)] = in(r);
    // 1. A "Y" row ends the coordination here; an "N" row extends it down to here.
    if (in(row) == "Y") {
        for (int r = row + 1; r < rows; ++r) sgmc_->item(r, 4)->setText("N");
    } else {
        for (int r = 0; r <= row; ++r) sgmc_->item(r, 4)->setText("Y");
    }
    // 2. The coordination ends at the nearest ligand row at or above the clicked row;
    //    second-sphere rows passed on the way are outside it.
    int found = -1;
    for (int r = row; r >= 0; --r) {
        if (!sgmc_->item(r, 0)->text().isEmpty()) {
            found = r;
            break;
        }
        sgmc_->item(r, 4)->setText("N");
    }
    if (found < 0) {
        // Only second-sphere rows at and above the click: no ligand to end at, nothing changes.
        for (int r = 0; r < rows; ++r) sgmc_->item(r, 4)->setText(before[static_cast<std::size_t>(r)]);
        return;
    }
    // The ligand number of the row found is the count of ligands inside, and so it becomes the
    // coordination number.
    cnEdit_->setText(sgmc_->item(found, 0)->text());
    Redraw();
    // The choice is stored at once, so switching centre or side keeps it.
    SaveGrid(Ca(), caComboBox_->currentIndex() + 1);
}

void ManCoordDialog::OkButton1Click() {
    // For each centre, the first row whose number equals the stored coordination number gives its
    // full-precision distance as Nearest. Only the coordination number stored in the list header
    // counts, and the edit box's text reaches the header when SaveGrid runs. When no row matches
    // or the distance cannot be read, that centre's Nearest is left unchanged.
    auto apply = [this](const std::vector<CentreList>& lists, Records& side, int count) {
        // Bounded both by the model's length and by the lists, so a side whose lists are shorter
        // stops early.
        for (int i = 1; i <= count && i < static_cast<int>(lists.size()); ++i) {
            const CentreList& list = lists[static_cast<std::size_t>(i)];
            const std::string cn = Col(list[0], 2);
            for (std::size_t r = 1; r < list.size(); ++r) {
                if (Col(list[r], 0) != cn) continue;
                double d = 0;
                if (ReadNumber(Col(list[r], 3), d)) side[i].Nearest = d;
                break;
            }
        }
    };
    // Cations take their lists and length from AC and AClength, and anions from AA and AAlength.
    apply(mcCats_, m_.AC, m_.AClength);
    apply(mcAns_, m_.AA, m_.AAlength);
    m_.ThresOption = 2;
    done(kManCoordOk);
}

}  // namespace quarzel::ui
