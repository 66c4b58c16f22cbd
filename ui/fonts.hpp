// The fixed-pitch font of the reports, grids and lists ("Courier New", else a metric twin).
#pragma once

#include <QFont>

namespace quarzel::ui {

inline QFont FixedPitchFont(int pointSize = 10) {
    QFont f;
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSize(pointSize);
    return f;
}

}  // namespace quarzel::ui
