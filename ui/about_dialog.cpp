// The about box, shown without blocking the main window.
#include "ui/about_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarzel::ui {

namespace {

// An octahedron seen slightly from above: the program's emblem.
QPixmap Emblem() {
    // Draws the emblem on a transparent 96x96 pixmap. The two upper faces get a lighter fill than
    // the two lower ones, and both fills are half transparent. The edges to the back vertex b are
    // dashed and unfilled, so they read as hidden behind the front faces. The red dot marks the
    // centre.
    QPixmap pix(96, 96);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF top(48, 8), bottom(48, 88), l(12, 50), r(84, 46), f(40, 60), b(58, 36);
    p.setPen(QPen(QColor(40, 60, 120), 1.5));
    p.setBrush(QColor(120, 160, 220, 160));
    p.drawPolygon(QPolygonF({top, l, f}));
    p.drawPolygon(QPolygonF({top, f, r}));
    p.setBrush(QColor(70, 110, 190, 160));
    p.drawPolygon(QPolygonF({bottom, l, f}));
    p.drawPolygon(QPolygonF({bottom, f, r}));
    p.setPen(QPen(QColor(40, 60, 120), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawLine(top, b);
    p.drawLine(bottom, b);
    p.drawLine(l, b);
    p.drawLine(r, b);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPointF(48, 48), 7, 7);
    return pix;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutDialog");
    setWindowTitle(tr("About"));
    // Not modal, so the main window stays usable while the box is open.
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel;
    picture->setPixmap(Emblem());
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    auto* text = new QVBoxLayout;
    // The empty strings become blank labels that separate the groups of lines.
    for (const char* line : {"Program for calculating", "charge distributions and bond valence sums",
                             "in crystal structures", "version 1.7", "",
                             "Written by the Quarzel developers", "Free software built with Qt 6", "",
                             "November 2021"}) {
        auto* label = new QLabel(QString::fromUtf8(line));
        label->setAlignment(Qt::AlignCenter);
        text->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    // Clicking Ok accepts the dialog, which closes it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    text->addWidget(ok, 0, Qt::AlignCenter);
    layout->addLayout(text);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace quarzel::ui
