// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "media/sdl_window.h"

class COSDWindow;

// The video view: a native child window that SDL draws into. Qt never paints it (a Qt repaint
// would wipe the picture); a paint request becomes a redraw request to whoever draws the video.
// The widget is never reparented after creation: that would give it a new native window.
class CPelmoraView : public QWidget {
    Q_OBJECT
public:
    explicit CPelmoraView(QWidget* parent = nullptr);
    ~CPelmoraView() override;
    Q_DISABLE_COPY_MOVE(CPelmoraView)

    // SDL window on this widget's native window (only on X11; other platforms have no video).
    // Returns false with SDL's error text when SDL refuses the window.
    bool CreateSDLWindow(QString* error);
    SDL::SDLWindow& Window() { return m_sdlWindow; }
    bool HasSDLWindow() const { return m_sdlWindow.Get() != nullptr; }
    // Destroys the SDL window while the native window still exists.
    void DestroySDLWindow();

    COSDWindow& OSD() { return *m_osd; }

    // The picture shown while no media plays: black, with `logo` (or the built-in one when it is
    // null) centred at its own size. Drawn through SDL, as Qt never paints this window; no renderer
    // is kept between paints, so an engine can create its own on the window at any time.
    void PaintIdlePicture(const QImage& logo);
    static QImage BuiltInLogo();
    // What sound without a picture shows while it plays: the disc with level bars (it plays; no
    // Play button that would look stopped), the title and the artist beneath it.
    static QImage NowPlayingPicture(const QString& title, const QString& artist);

    // Called for every paint of the view (the frame asks the engine to redraw).
    void SetRedrawHandler(std::function<void()> handler) { m_redraw = std::move(handler); }
    // Called on double clicks (full screen) and on clicks (play/pause on screen).
    void SetDoubleClickHandler(std::function<void()> handler) { m_doubleClick = std::move(handler); }
    void SetClickHandler(std::function<void()> handler) { m_click = std::move(handler); }
    // Whether media plays (the cursor hides only then).
    void SetMediaOpen(bool open) { m_mediaOpen = open; }
    // Called with true when the pointer enters the bottom strip in full screen, false on idle.
    void SetControlBarHandler(std::function<void(bool show)> handler) { m_controlBar = std::move(handler); }
    void SetControlBarHeight(int height) { m_controlBarHeight = height; }
    // Whether the frame is in full screen (the bottom strip then shows the control bar).
    void SetFullScreen(bool on) { m_fullScreen = on; }

    QPaintEngine* paintEngine() const override { return nullptr; }

    static constexpr int kCursorHideMs = 2000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PointerActivity(const QPoint& position);
    void OnIdle();

    SDL::SDLWindow m_sdlWindow;
    std::unique_ptr<COSDWindow> m_osd;
    std::function<void()> m_redraw;
    std::function<void()> m_doubleClick;
    std::function<void()> m_click;
    std::function<void(bool)> m_controlBar;
    QTimer m_cursorTimer;
    bool m_mouseTracked = false;
    bool m_mediaOpen = false;
    bool m_fullScreen = false;
    int m_controlBarHeight = 0;
    QPoint m_lastPointer{-1, -1};
};
