// Open and save dialogs: a fixed file type list, the type's extension added to a bare name.
#include "ui/file_chooser.hpp"

#include <QFileDialog>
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
    dialog.setDefaultSuffix(FilterSuffix(pre));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& f) { dialog.setDefaultSuffix(FilterSuffix(f)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    chosenFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosenFilter < 0) chosenFilter = 0;
    return dialog.selectedFiles().first();
}

}  // namespace quarzel::ui
