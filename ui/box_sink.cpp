// Message boxes for the core's messages.
#include "ui/box_sink.hpp"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace quarzel::ui {

void FitTitle(QMessageBox& box) {
    // A message box is as wide as its text; a short text would cut the title. The title bar
    // also holds the window's icon and buttons: about four title-bar heights.
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 4 * std::max(titleBar, 24) + 16;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void ShowMessage(QWidget* parent, const QString& text) {
    // Message boxes carry the application's title.
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
                    parent);
    box.setObjectName("MessageBox");
    FitTitle(box);
    box.exec();
}

bool AskReadIncomplete(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, parent);
    box.setObjectName("MessageBox");
    QPushButton* read = box.addButton(QString::fromUtf8(kReadIncompleteCaption), QMessageBox::AcceptRole);
    read->setObjectName("ReadIncompleteButton");
    box.setDefaultButton(QMessageBox::Ok);
    FitTitle(box);
    box.exec();
    return box.clickedButton() == read;
}

void BoxSink::Message(const std::string& text) {
    ShowMessage(parent_, QString::fromStdString(text));
}

void BoxSink::Status(const std::string& text) {
    if (onStatus) onStatus(text);
}

void StepBoxes::ShowWarnings(const quarzel::Status& outcome) {
    // The step's failure is its last message; it is shown from the status.
    std::size_t shown = kept_.size();
    if (!outcome.ok() && shown > 0 && kept_.back() == outcome.message()) --shown;
    for (std::size_t i = 0; i < shown; ++i) boxes_.Message(Worded(kept_[i]));
    kept_.clear();
}

bool StepBoxes::Show(const quarzel::Status& outcome) {
    ShowWarnings(outcome);
    if (!outcome.ok()) boxes_.Message(Worded(outcome.message()));
    return outcome.ok();
}

bool ShowOutcome(MessageSink& boxes, const std::function<quarzel::Status(MessageSink&)>& call) {
    StepBoxes said(boxes);
    const quarzel::Status outcome = call(said);
    return said.Show(outcome);
}

}  // namespace quarzel::ui
