// Message boxes for the core's messages.
#include "ui/box_sink.hpp"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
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

void BoxSink::Message(const std::string& text) {
    ShowMessage(parent_, QString::fromStdString(text));
}

void BoxSink::Status(const std::string& text) {
    if (onStatus) onStatus(text);
}

}  // namespace quarzel::ui
