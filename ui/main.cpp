// quarzel: the desktop program. `quarzel FILE.cif` opens that file at start.
#include <clocale>

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "ui/main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication sets the C library's locale from the environment; numbers in files and
    // reports always use ".", so the C functions keep the "C" numeric rules. The user's
    // decimal separator (for the CSV field separator) comes from QLocale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Quarzel");
    QApplication::setApplicationName("quarzel");
    quarzel::ui::MainWindow window;
    // Maximised, or centred at its largest size on a larger screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.PlaceOnScreen(screen->availableGeometry());
    else
        window.showMaximized();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString path = args.at(1);
        QTimer::singleShot(0, &window, [&window, path] { window.OpenPath(path); });
    }
    return app.exec();
}
