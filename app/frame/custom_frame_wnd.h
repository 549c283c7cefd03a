// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>

#include <QAbstractButton>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QRect>

// A caption button of the main window: its picture in its own size on the caption colour, no
// hover look; a press is consumed and the command runs on release over the same button.
class CCaptionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CCaptionButton(int id, QWidget* parent = nullptr);
    int Id() const { return m_id; }
    void SetImage(const QImage& image);
    QSize sizeHint() const override { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_id;
    QImage m_image;
};

// The main window without the system's frame: it draws its own caption (icon, title, minimise,
// maximise or restore, close) and borders in the theme's caption colours, and moves and resizes
// through the window manager (startSystemMove, startSystemResize). The frameless flag is set in
// the constructor, before any native window of the contents exists.
class CustomFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    // Caption button IDs and the picture numbers.
    enum : int { kCloseButton = 110, kMaximizeButton = 111, kMinimizeButton = 112 };
    enum : int { kCloseImage = 500, kMaximizeImage = 501, kMinimizeImage = 502, kRestoreImage = 505 };
    static constexpr int kBorder = 4;          // sizing frame (bx, by)
    static constexpr int kCaptionHeight = 26;  // c
    static constexpr int kClientBorder = 2;    // the frame left beside and below the contents

    explicit CustomFrameWnd(QWidget* parent = nullptr);

    // The caption band (window coordinates), the icon square and a caption button.
    QRect CaptionRect() const;
    QRect IconRect() const { return m_iconRect; }
    CCaptionButton* CaptionButton(int id) const;
    // The picture of a caption button, drawn in the caption text colour.
    static QImage CaptionImage(int imageId);
    // The edges a point of the window lies on for resizing (none inside the caption or contents).
    Qt::Edges EdgesAt(const QPoint& pos) const;
    // Rectangle the title text is drawn in.
    QRect TitleRect() const;
    // Draws the caption again in the palette's colours (after a theme change).
    void UpdateFrame();
    // Full screen as the window makes it (also where no window manager reports the state): no
    // caption and no borders.
    void SetFullScreenChrome(bool fullScreen)
    {
        m_fullScreenChrome = fullScreen;
        UpdateFrame();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnCaptionButton(int id);
    bool HasChrome() const { return !m_fullScreenChrome && !isFullScreen(); }

    std::map<int, CCaptionButton*> m_buttons;
    QRect m_iconRect;
    bool m_fullScreenChrome = false;
    QPoint m_pressPos{-1, -1};  // a press on the caption or a border, until the pointer moves
    Qt::Edges m_pressEdges;
    QPoint m_dragOffset{-1, -1};  // a move done by hand where the window manager takes none
};
