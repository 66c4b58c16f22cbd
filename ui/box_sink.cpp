// Message boxes for the core's messages.
#include "ui/box_sink.hpp"

#include <QMessageBox>
#include <QPushButton>

namespace quarzel::ui {

void ShowMessage(QWidget* parent, const QString& text) {
    // Message boxes carry the application's title.
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
                    parent);
    box.setObjectName("MessageBox");
    box.exec();
}

bool AskReadIncomplete(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, parent);
    box.setObjectName("MessageBox");
    QPushButton* read = box.addButton(QString::fromUtf8(kReadIncompleteCaption), QMessageBox::AcceptRole);
    read->setObjectName("ReadIncompleteButton");
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == read;
}

void BoxSink::Message(const std::string& text) {
    ShowMessage(parent_, QString::fromStdString(text));
}

void BoxSink::Status(const std::string& text) {
    if (onStatus) onStatus(text);
}

}  // namespace quarzel::ui
