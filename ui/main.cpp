// quarzel: the desktop program. `quarzel FILE.cif` opens that file at start.
#include <QApplication>
#include <QTimer>

#include "ui/main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quarzel");
    QApplication::setApplicationName("quarzel");
    quarzel::ui::MainWindow window;
    window.showMaximized();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString path = args.at(1);
        QTimer::singleShot(0, &window, [&window, path] { window.OpenPath(path); });
    }
    return app.exec();
}
