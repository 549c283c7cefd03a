// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/pelmora_view.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <SDL.h>

#include "app/view/osd_window.h"

CPelmoraView::CPelmoraView(QWidget* parent) : QWidget(parent)
{
    // A native child window gives winId a real X window for SDL. The paint attributes stop Qt from
    // painting a background over what SDL draws.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    setObjectName(QStringLiteral("CPelmoraView"));
    m_osd = std::make_unique<COSDWindow>(this);
    m_cursorTimer.setInterval(kCursorHideMs);
    m_cursorTimer.setSingleShot(true);
    connect(&m_cursorTimer, &QTimer::timeout, this, &CPelmoraView::OnIdle);
}

CPelmoraView::~CPelmoraView()
{
    DestroySDLWindow();
}

bool CPelmoraView::CreateSDLWindow(QString* error)
{
    // Returns true with no SDL window created, so callers treat this case as success.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;  // offscreen and the like: no native window SDL could draw into
    const WId id = winId();
    // The X window id is handed to SDL as a pointer-sized value. The error text is filled in only
    // when the caller passes a pointer for it.
    if (!m_sdlWindow.CreateFrom(reinterpret_cast<const void*>(id))) {  // NOLINT(performance-no-int-to-ptr): X window id
        if (error) *error = QString::fromUtf8(SDL_GetError());
        return false;
    }
    return true;
}

void CPelmoraView::DestroySDLWindow()
{
    m_sdlWindow.Destroy();
}

void CPelmoraView::paintEvent(QPaintEvent*)
{
    // All drawing is left to the redraw callback. With none set, nothing is painted.
    if (m_redraw) m_redraw();
}

void CPelmoraView::resizeEvent(QResizeEvent* event)
{
    // SDL never learns that a foreign window changed size.
    if (SDL_Window* window = m_sdlWindow.Get()) {
        const qreal ratio = devicePixelRatioF();
        // Pixels, not widget units. For example, 800 units wide at a ratio of 1.5 gives SDL 1200
        // pixels.
        SDL_SetWindowSize(window, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    }
    // The OSD is a window of its own, so it is placed again whenever the view moves or resizes.
    if (m_osd->isVisible()) m_osd->Place();
    QWidget::resizeEvent(event);
}

void CPelmoraView::moveEvent(QMoveEvent* event)
{
    if (m_osd->isVisible()) m_osd->Place();
    QWidget::moveEvent(event);
}

void CPelmoraView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_click) m_click();
        PointerActivity(event->position().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void CPelmoraView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press has already arrived as a press of its own: QWidget's handling would make a
    // third one of it.
    if (event->button() == Qt::LeftButton && m_doubleClick)
        m_doubleClick();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void CPelmoraView::mouseMoveEvent(QMouseEvent* event)
{
    PointerActivity(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CPelmoraView::PointerActivity(const QPoint& position)
{
    const bool moved = position != m_lastPointer;
    m_lastPointer = position;
    if (moved) unsetCursor();
    const bool fullScreen = m_fullScreen;
    // In full screen, moving the pointer into the bottom m_controlBarHeight pixels asks for the
    // control bar to be shown.
    if (fullScreen && moved && m_controlBarHeight > 0 && position.y() >= height() - m_controlBarHeight && m_controlBar)
        m_controlBar(true);
    // The timer starts only when a tracking period begins. Further moves do not restart it, so it
    // fires kCursorHideMs after the first move, and OnIdle then ends the period.
    if (!m_mouseTracked) {
        m_mouseTracked = true;
        m_cursorTimer.start();
    }
}

void CPelmoraView::OnIdle()
{
    // Only with media open and a tracking period running is the cursor hidden and the full-screen
    // control bar closed.
    if (m_mediaOpen && m_mouseTracked) {
        setCursor(Qt::BlankCursor);
        if (m_fullScreen && m_controlBar) m_controlBar(false);
    }
    m_mouseTracked = false;
}

void CPelmoraView::leaveEvent(QEvent* event)
{
    // Leaving the view stops the timer, so the cursor is never hidden while the pointer is
    // outside.
    m_cursorTimer.stop();
    m_mouseTracked = false;
    QWidget::leaveEvent(event);
}
