// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/preferences/color_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

QColor FromColorRef(int c)
{
    // Red sits in the low byte, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int ToColorRef(const QColor& c)
{
    // This is the inverse of FromColorRef; alpha is dropped.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(80);
    connect(this, &QPushButton::clicked, this, &CColorButton::Choose);
    // m_color is already 0 here, so this paints a black swatch without emitting ColorChanged.
    SetColor(0);
}

void CColorButton::SetColor(int colorRef)
{
    const bool changed = colorRef != m_color;
    // The top byte is masked off, so Color() holds only the 24 colour bits.
    m_color = colorRef & 0xFFFFFF;
    QPixmap swatch(48, 14);
    swatch.fill(FromColorRef(m_color));
    // The rectangle is shrunk by one pixel on the right and bottom so the outline's far edges fall
    // inside the pixmap.
    QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    setIcon(swatch);
    setIconSize(swatch.size());
    if (changed) emit ColorChanged(m_color);
}

void CColorButton::Choose()
{
    const QColor chosen = QColorDialog::getColor(FromColorRef(m_color), this);
    // An invalid colour means the dialog was cancelled, and the current colour stays.
    if (chosen.isValid()) SetColor(ToColorRef(chosen));
}
