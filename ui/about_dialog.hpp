// The about box: a picture, what the program does, its version and credits.
#pragma once

#include <QDialog>

namespace quarzel::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace quarzel::ui
