// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/custom_frame_wnd.h"

#include <QApplication>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "app/view/custom_theme.h"

namespace {

constexpr int kImageSize = 24;
constexpr int kButtonGap = kImageSize / 4;  // SM_CXFRAME + 2
constexpr int kSmallIcon = 16;

// This asks for a 9-point "Segoe UI". If that font is not matched exactly, it keeps the request
// but hints a sans-serif fallback.
QFont CaptionFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    if (!QFontInfo(font).exactMatch()) font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

CCaptionButton::CCaptionButton(int id, QWidget* parent) : QAbstractButton(parent), m_id(id)
{
    setObjectName(QStringLiteral("CaptionButton%1").arg(id));
    setFocusPolicy(Qt::NoFocus);
}

void CCaptionButton::SetImage(const QImage& image)
{
    m_image = image;
    resize(image.size());
    update();
}

void CCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), CustomTheme::Palette().captionBackground);
    painter.drawImage(0, 0, m_image);
}

// A second press of a double click is one more press: the window's double click never sees it.
void CCaptionButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

CustomFrameWnd::CustomFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setMouseTracking(true);
    // The 20×20 geometry is only temporary. UpdateFrame, called at the end of the constructor,
    // calls SetImage again, which resizes each button to 24×24, and then moves it into the
    // caption.
    for (const auto& [id, image] :
         {std::pair{kMinimizeButton, kMinimizeImage}, {kMaximizeButton, kMaximizeImage}, {kCloseButton, kCloseImage}}) {
        auto* button = new CCaptionButton(id, this);
        button->SetImage(CaptionImage(image));
        button->setGeometry(width() - 35, 5, 20, 20);
        // id is copied into the lambda, so each button's click sends its own ID to
        // OnCaptionButton.
        connect(button, &QAbstractButton::clicked, this, [this, id = id] { OnCaptionButton(id); });
        m_buttons[id] = button;
    }
    UpdateFrame();
}

CCaptionButton* CustomFrameWnd::CaptionButton(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QImage CustomFrameWnd::CaptionImage(int imageId)
{
    // The image starts fully transparent, so only the drawn strokes show over the caption colour.
    // An unknown imageId gives a blank picture.
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CustomTheme::Palette().captionText, 1.6));
    switch (imageId) {
        case kCloseImage:
            painter.drawLine(QPointF(7, 7), QPointF(17, 17));
            painter.drawLine(QPointF(17, 7), QPointF(7, 17));
            break;
        case kMaximizeImage:
            painter.drawRect(QRectF(6.5, 6.5, 11, 11));
            break;
        case kRestoreImage:
            painter.drawRect(QRectF(6.5, 9.5, 8, 8));
            painter.drawPolyline(QPolygonF(
                {QPointF(9.5, 9), QPointF(9.5, 6.5), QPointF(17.5, 6.5), QPointF(17.5, 14.5), QPointF(15, 14.5)}));
            break;
        case kMinimizeImage:
            painter.drawLine(QPointF(7, 12.5), QPointF(17, 12.5));
            break;
        default:
            break;
    }
    return image;
}

QRect CustomFrameWnd::CaptionRect() const
{
    // The band is kBorder + kCaptionHeight = 30 pixels tall across the full width. It is an empty
    // rectangle when there is no chrome, as in full screen.
    return HasChrome() ? QRect(0, 0, width(), kBorder + kCaptionHeight) : QRect();
}

QRect CustomFrameWnd::TitleRect() const
{
    // The title ends one pixel before the leftmost visible caption button. For example, with width
    // 800 the minimise button sits at x 706, so right is 706.
    int right = width();
    for (const auto& [id, button] : m_buttons)
        if (button->isVisible()) right = std::min(right, button->x());
    // This uses the icon square stored by the last paintEvent. With an icon at (4, 4, 26×26), left
    // is 30, so the title width is 706 - 1 - 30 = 675.
    const int left = windowIcon().isNull() ? kBorder : m_iconRect.right() + 1;
    const QRect band = CaptionRect();
    return QRect(left, band.top() + (isMaximized() ? 0 : kBorder), std::max(0, right - 1 - left), kCaptionHeight);
}

Qt::Edges CustomFrameWnd::EdgesAt(const QPoint& pos) const
{
    Qt::Edges edges;
    // A maximised or chrome-less window can't be resized by hand, so it reports no edges.
    if (!HasChrome() || isMaximized()) return edges;
    // Each test is independent, so a corner yields two edges. For example, in an 800×600 window
    // the point (798, 598) gives RightEdge | BottomEdge.
    if (pos.x() < kBorder) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kBorder) edges |= Qt::RightEdge;
    if (pos.y() < kBorder) edges |= Qt::TopEdge;
    if (pos.y() >= height() - kBorder) edges |= Qt::BottomEdge;
    return edges;
}

void CustomFrameWnd::UpdateFrame()
{
    const bool chrome = HasChrome();
    // In a normal window the contents keep 2 px on the sides and bottom. The top margin is 31 (the
    // 30 px band plus 1) when normal and 30 when maximised. Without chrome all margins are 0.
    const int side = chrome && !isMaximized() ? kClientBorder : 0;
    setContentsMargins(side, chrome ? CaptionRect().height() + (isMaximized() ? 0 : 1) : 0, side, side);
    // Pictures drawn again: the theme or the maximised state may have changed.
    m_buttons[kMinimizeButton]->SetImage(CaptionImage(kMinimizeImage));
    m_buttons[kMaximizeButton]->SetImage(CaptionImage(isMaximized() ? kRestoreImage : kMaximizeImage));
    m_buttons[kCloseButton]->SetImage(CaptionImage(kCloseImage));
    const int width = this->width();
    // Each button is 24 px wide with a 6 px gap after it. From width - 94 this places them at
    // width - 94, width - 64 and width - 34, and the close button ends 10 px before the right
    // edge, all at y 6.
    int left = width - 94;
    for (int id : {kMinimizeButton, kMaximizeButton, kCloseButton}) {
        CCaptionButton* button = m_buttons[id];
        button->setVisible(chrome);
        button->move(left, kButtonGap);
        // raise keeps the buttons above the central widget, which may cover the top margin area.
        button->raise();
        left += button->width() + kButtonGap;
    }
    update();
}

void CustomFrameWnd::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!HasChrome()) return;
    const CustomPalette& palette = CustomTheme::Palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect band = CaptionRect();
    painter.fillRect(band, palette.captionBackground);
    // The band is outlined in a colour 15% darker than the caption background.
    painter.setPen(palette.captionBackground.darker(115));
    painter.drawRect(band.adjusted(0, 0, -1, -1));

    const int top = isMaximized() ? 0 : kBorder;
    // The stored icon square is what TitleRect later uses for the title's left end. Because it is
    // stored here, it is only set after the first paint.
    m_iconRect = QRect(kBorder, top, kCaptionHeight, kCaptionHeight);
    if (!windowIcon().isNull()) {
        // The 16 px icon is centred in the 26 px square and then shifted 1 px right and down.
        const QRect icon(m_iconRect.center().x() - kSmallIcon / 2 + 1, m_iconRect.center().y() - kSmallIcon / 2 + 1,
                         kSmallIcon, kSmallIcon);
        windowIcon().paint(&painter, icon);
    }
    painter.setFont(CaptionFont());
    painter.setPen(palette.captionText);
    const QRect title = TitleRect();
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(windowTitle(), Qt::ElideNone, title.width()));

    // Below the caption, only the border strip between the band and the contents rectangle is
    // painted. The clip region is everything below the band minus contentsRect.
    if (!isMaximized()) {
        const QRect below(0, band.bottom() + 1, width(), height() - band.height());
        QRegion frame(below);
        frame -= QRegion(contentsRect());
        painter.setClipRegion(frame);
        painter.fillRect(below, palette.captionBackground);
    }
}

void CustomFrameWnd::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // After a resize, the buttons are moved again relative to the new width.
    UpdateFrame();
}

void CustomFrameWnd::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A state change re-lays the frame and swaps the maximise and restore pictures. Title and icon
    // changes only need the caption repainted.
    if (event->type() == QEvent::WindowStateChange)
        UpdateFrame();
    else if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowIconChange)
        update(CaptionRect());
}

void CustomFrameWnd::OnCaptionButton(int id)
{
    switch (id) {
        case kMinimizeButton:
            showMinimized();
            break;
        case kMaximizeButton:
            if (isMaximized())
                showNormal();
            else
                showMaximized();
            break;
        case kCloseButton:
            close();
            break;
        default:
            break;
    }
}

// The window manager takes a move or resize over only once the pointer has moved: started on the
// press itself, a quick click (or the first press of a double click) could leave the manager
// waiting for a release it has already missed, holding the pointer.
void CustomFrameWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !HasChrome()) return QMainWindow::mousePressEvent(event);
    // A press is recorded only on a resize border or the caption band. An empty m_pressEdges later
    // means a move rather than a resize.
    if (EdgesAt(pos) || CaptionRect().contains(pos)) {
        m_pressPos = pos;
        m_pressEdges = EdgesAt(pos);
    }
    event->accept();  // any other press on the frame does nothing
}

void CustomFrameWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A hand-made move is in progress, so the window's top-left follows the pointer at the offset
    // it had when the move began.
    if ((event->buttons() & Qt::LeftButton) && m_dragOffset != QPoint(-1, -1)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return event->accept();
    }
    // The drag starts only after the pointer has moved at least the platform's drag distance,
    // measured as a Manhattan length. Clearing m_pressPos makes each press start at most one move
    // or resize.
    if ((event->buttons() & Qt::LeftButton) && m_pressPos != QPoint(-1, -1) &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        QWindow* window = windowHandle();
        const Qt::Edges edges = m_pressEdges;
        m_pressPos = QPoint(-1, -1);
        if (window && edges) window->startSystemResize(edges);
        // Without a window manager nobody moves the window: follow the pointer here.
        else if (window && !window->startSystemMove())
            m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return event->accept();
    }
    // With no drag in progress, the cursor shape follows the edge under the pointer. The top-left
    // and bottom-right corners use the falling diagonal, and the other two corners use the rising
    // one.
    const Qt::Edges edges = EdgesAt(pos);
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    else if (horizontal)
        setCursor(Qt::SizeHorCursor);
    else if (vertical)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QMainWindow::mouseMoveEvent(event);
}

void CustomFrameWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button ends both a hand-made move and any pending press. The value (-1, -1) is
    // the "none" marker tested in mouseMoveEvent.
    m_dragOffset = QPoint(-1, -1);
    m_pressPos = QPoint(-1, -1);
    QMainWindow::mouseReleaseEvent(event);
}

void CustomFrameWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A double click in the top 30 px, away from any resize edge, toggles maximise through the
    // same path as the button.
    if (event->button() == Qt::LeftButton && HasChrome() && pos.y() < kBorder + kCaptionHeight && !EdgesAt(pos)) {
        OnCaptionButton(kMaximizeButton);
        return event->accept();
    }
    QMainWindow::mouseDoubleClickEvent(event);
}
