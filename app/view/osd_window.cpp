// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/osd_window.h"

#include <QPainter>

// A frameless tool window that does not accept focus, so showing a message never takes the
// keyboard away from the player.
COSDWindow::COSDWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kDisplayMs);
    // Show restarts this single-shot timer, so the window hides kDisplayMs after the latest text.
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

int COSDWindow::HeightDivisor(int sizeIndex)
{
    switch (sizeIndex) {
        case 0:
            return 18;
        case 1:
            return 10;
        case 2:
            return 6;
        case 3:
            return 4;
        default:
            return 8;
    }
}

void COSDWindow::SetFont(const QString& face, int sizeIndex, bool bold)
{
    m_face = face;
    m_sizeIndex = sizeIndex;
    m_bold = bold;
}

void COSDWindow::Place()
{
    if (!m_owner) return;
    const QPoint topLeft = m_owner->mapToGlobal(QPoint(0, 0));
    // At least 1 pixel. For example, an owner 720 pixels tall with index 0 gives a strip 40 pixels
    // high.
    const int height = std::max(1, m_owner->height() / HeightDivisor(m_sizeIndex));
    setGeometry(topLeft.x(), topLeft.y(), m_owner->width(), height);
}

void COSDWindow::Show(const QString& text)
{
    // Empty text, a disabled window or a minimized owner window is ignored, and the hide timer is
    // not restarted.
    if (text.isEmpty() || !m_enabled || (m_owner && m_owner->window()->isMinimized())) return;
    m_text = text;
    setWindowTitle(text);  // what screen readers and window lists read
    // While already visible, only the text changes. The strip is not placed again.
    if (isVisible()) {
        update();
    } else {
        Place();
        show();
    }
    m_hideTimer.start();
}

void COSDWindow::Hide()
{
    m_hideTimer.stop();
    hide();
}

void COSDWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    QFont font(m_face);
    // The text fills the strip's height less 4 pixels, so a 40-pixel strip gets 36-pixel text.
    font.setPixelSize(std::max(1, height() - 4));
    font.setBold(m_bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text keeps 25 pixels clear on each side and is shortened with "..." to fit.
    const QRect area = rect().adjusted(25, 0, -25, 0);
    const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, shown);
}
