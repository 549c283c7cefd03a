// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/custom_topbar.h"

#include <QPainter>
#include <QStyle>

// Starts with a dark grey background, white text and a 13-point font. The 42-pixel minimum height
// fits the 32-pixel icon that paintEvent draws 5 pixels below the top.
CCustomTopbar::CCustomTopbar(QWidget* parent)
    : QWidget(parent), m_font(QStringLiteral("Segoe UI")), m_background(0x69, 0x69, 0x69), m_textColor(Qt::white)
{
    m_font.setPointSize(13);
    setMinimumHeight(42);
    // paintEvent fills the whole rectangle itself, so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCustomTopbar::SetText(const QString& text)
{
    m_text = text;
    update();
}

// The resource numbers of the two dialogs' icons; other numbers draw no icon.
void CCustomTopbar::SetIcon(int resourceId)
{
    m_icon = resourceId;
    // SP_CustomBase serves as the "no icon" marker: any id other than 432 or 446 leaves the pixmap
    // null, and paintEvent then draws no icon. m_icon still records the number.
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    if (resourceId == 432) standard = QStyle::SP_DriveNetIcon;
    if (resourceId == 446) standard = QStyle::SP_ComputerIcon;
    m_pixmap = standard == QStyle::SP_CustomBase ? QPixmap() : style()->standardIcon(standard).pixmap(32, 32);
    update();
}

void CCustomTopbar::SetColors(const QColor& background, const QColor& text)
{
    m_background = background;
    m_textColor = text;
    update();
}

void CCustomTopbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, m_background);
    if (!m_pixmap.isNull()) painter.drawPixmap(QRect(client.left() + 10, client.top() + 5, 32, 32), m_pixmap);
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    // The title is centred over the full strip and not over the part to the right of the icon.
    painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
