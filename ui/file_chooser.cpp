// Open and save dialogs: a fixed file type list, the type's extension added to a bare name.
#include "ui/file_chooser.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace quarzel::ui {

namespace {

// "Text (*.out)" -> "out".
QString FilterSuffix(const QString& filter) {
    static const QRegularExpression re(R"(\*\.(\w+))");
    const auto match = re.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QString DialogFileChooser::OpenFile(QWidget* parent, const QString& title, const QString& dir,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, dir, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString DialogFileChooser::SaveFile(QWidget* parent, const QString& suggested,
                                    const QStringList& filters, int preselected,
                                    int& chosenFilter) {
    QFileDialog dialog(parent, QObject::tr("Save as"));
    dialog.setObjectName("SaveDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectFile(suggested);
    const QString pre = filters.value(preselected);
    dialog.selectNameFilter(pre);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    chosenFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosenFilter < 0) chosenFilter = 0;
    QString path = dialog.selectedFiles().first();
    // A name typed without extension gets the chosen type's; the dialog asked about replacing
    // the name as typed, so ask again for the completed name.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += "." + FilterSuffix(filters.value(chosenFilter));
        if (QFileInfo::exists(path) &&
            QMessageBox::question(parent, QObject::tr("Save as"),
                                  QObject::tr("%1 already exists.\nDo you want to replace it?")
                                      .arg(QFileInfo(path).fileName())) != QMessageBox::Yes)
            return {};
    }
    return path;
}

}  // namespace quarzel::ui
