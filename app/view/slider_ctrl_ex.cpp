// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/slider_ctrl_ex.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "platform/window_message.h"

CSliderCtrlEx::CSliderCtrlEx(Kind kind, QWidget* parent) : QSlider(Qt::Horizontal, parent), m_kind(kind)
{
    // Mouse tracking delivers move events with no button held, which the hover text and thumbnails
    // depend on.
    setMouseTracking(true);
    // A seek bar starts at zero and disabled, so clicks and keys do nothing until it is enabled.
    if (kind == Kind::Seek) {
        setRange(0, 32767);
        setValue(0);
        setEnabled(false);
    } else {
        setRange(0, 128);
    }
    // The colours are COLORREF values with red in the low byte; see FromColorRef.
    SetColors(0x696969, 0xF0FAFF, 0xFAFAFF, 0xFAFAFF, 0x696969);
    connect(this, &QSlider::sliderMoved, this, &CSliderCtrlEx::Notify);
    // Release sends the final value once more, so the receiver gets the end position even if the
    // last move was not reported.
    connect(this, &QSlider::sliderReleased, this, [this] { Notify(value()); });
    // Keys (Home, End, Page and arrow keys) and the wheel move the handle through actions: what
    // the handle shows is applied as a drag is (sliderPosition is already the new one here).
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // A drag (the handle held down) reports through sliderMoved; the wheel moves as SliderMove too.
        if (action != SliderNoAction && !(action == SliderMove && isSliderDown())) Notify(sliderPosition());
    });
}

// With a null target or a zero message, Notify sends nothing. That is the state until this is
// called.
void CSliderCtrlEx::SetNotify(QObject* target, int message)
{
    m_target = target;
    m_message = message;
}

void CSliderCtrlEx::SetChapters(std::vector<std::int64_t> startsUs)
{
    m_chapters = std::move(startsUs);
    update();
}

void CSliderCtrlEx::SetColors(int bk, int channel, int progress, int thumbLine, int thumbFill)
{
    m_bk = FromColorRef(bk);
    m_channel = FromColorRef(channel);
    m_progress = FromColorRef(progress);
    m_thumbLine = FromColorRef(thumbLine);
    m_thumbFill = FromColorRef(thumbFill);
    update();
}

// Reads red from the low byte and blue from the third byte: 0x0000FF gives (255, 0, 0) and
// 0xFF0000 gives (0, 0, 255).
QColor CSliderCtrlEx::FromColorRef(int colorRef)
{
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// Fractions of a second are dropped, and hours do not wrap at 24: 90061000000 µs is 90061 s, shown
// as "25:01:01".
QString CSliderCtrlEx::FormatTime(std::int64_t microseconds)
{
    const std::int64_t seconds = microseconds / 1000000;
    return QString::asprintf("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                             static_cast<int>(seconds % 60));
}

QString CSliderCtrlEx::HoverText(int value) const
{
    // Shows the share of 128 as a rounded percentage: 64 gives "50%" and 128 gives "100%".
    if (m_kind == Kind::Volume) return QString::asprintf("%.0f", value / 128.0 * 100.0) + QLatin1Char('%');
    if (m_duration == kNoDuration || m_duration <= 0 || maximum() <= 0) return {};
    // The time is proportional to the value. For example, 16384 of 32767 on a 3600 s duration is
    // about 1800.05 s, shown as "00:30:00".
    return FormatTime(static_cast<std::int64_t>(static_cast<double>(value) / maximum() * m_duration));
}

// Maps x linearly so that the thumb's centre falls under the pointer. With channelLeft 5, width
// 190, thumb 10 and range 0 to 128, the span is 180, and x 100 gives (100 - 5 - 5) * 128 / 180 =
// 64.
int CSliderCtrlEx::ClickValue(int x, int channelLeft, int channelWidth, int thumbWidth, int minimum, int maximum)
{
    const int span = channelWidth - thumbWidth;
    // A channel no wider than the thumb returns the minimum, which also avoids dividing by zero.
    if (span <= 0) return minimum;
    // NOLINTNEXTLINE(bugprone-integer-division): the thumb's centre is a whole pixel
    const double value = minimum + static_cast<double>(x - thumbWidth / 2 - channelLeft) * (maximum - minimum) / span;
    // Rounds to the nearest value and clamps, so clicks near either end land exactly on the
    // limits.
    return std::clamp(static_cast<int>(std::lround(value)), minimum, maximum);
}

std::vector<int> CSliderCtrlEx::ChapterMarks(int length) const
{
    std::vector<int> marks;
    // Draws no marks for fewer than two chapters or for an unknown or non-positive duration.
    if (m_chapters.size() < 2 || m_duration == kNoDuration || m_duration <= 0) return marks;
    for (const std::int64_t start : m_chapters) {
        // A chapter at 600 s of a 1200 s file on a 400-pixel channel gives x 200. A chapter
        // starting at 0 gives x 0 and is left out.
        const int x = static_cast<int>(static_cast<double>(length) * start / m_duration);
        if (x > 0) marks.push_back(x);
    }
    return marks;
}

QRect CSliderCtrlEx::ChannelRect() const
{
    // Inset on the left by half the thumb and narrowed by a whole thumb, so the thumb stays inside
    // the widget at either end. The width is never negative.
    return QRect(kThumb / 2, 0, std::max(0, width() - kThumb), height());
}

void CSliderCtrlEx::Notify(int position)
{
    // wParam is always 0 and the position travels in lParam.
    if (m_target && m_message) SendWindowMessage(m_target, m_message, 0, position);
}

void CSliderCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        const QRect channel = ChannelRect();
        const int x = static_cast<int>(event->position().x());
        if (x >= channel.left() && x <= channel.right()) {
            const int wanted = ClickValue(x, channel.left(), channel.width(), kThumb, minimum(), maximum());
            // A click that maps to the same value as the previous click sets and sends nothing.
            if (wanted != m_lastClickValue) {
                m_lastClickValue = wanted;
                setValue(wanted);
                Notify(wanted);
            }
        }
    }
    // The base handler still runs, so pressing on the handle starts an ordinary drag.
    QSlider::mousePressEvent(event);
}

void CSliderCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    const int x = static_cast<int>(event->position().x());
    // Works only when x changes, so purely vertical moves cost nothing.
    if (x != m_lastHoverX) {
        m_lastHoverX = x;
        const QRect channel = ChannelRect();
        const int hovered = ClickValue(x, channel.left(), channel.width(), kThumb, minimum(), maximum());
        const bool knownDuration = m_duration != kNoDuration && m_duration > 0 && maximum() > 0;
        const QString text = HoverText(hovered);
        // A seek bar with a handler passes the handler the time and the global point at the
        // widget's top edge. With an unknown duration it shows nothing at all, not even a tooltip.
        // Other cases get a tooltip one widget height above the pointer.
        if (m_kind == Kind::Seek && m_hoverHandler) {
            if (knownDuration)
                m_hoverHandler(static_cast<std::int64_t>(static_cast<double>(hovered) / maximum() * m_duration),
                               mapToGlobal(QPoint(x, 0)));
        } else if (!text.isEmpty())
            QToolTip::showText(mapToGlobal(QPoint(x, -height())), text, this);
    }
    QSlider::mouseMoveEvent(event);
}

void CSliderCtrlEx::leaveEvent(QEvent* event)
{
    if (m_leaveHandler) m_leaveHandler();
    QToolTip::hideText();
    // Resetting lets the next entry show its text again, even at the same x.
    m_lastHoverX = -1;
    QSlider::leaveEvent(event);
}

int CSliderCtrlEx::ThumbX() const
{
    const QRect channel = ChannelRect();
    // An empty range puts the thumb at the left. Value 64 of 0 to 128, on a 190-wide channel
    // starting at x 5, gives 5 + 95 = 100.
    const double fraction = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0.0;
    return channel.left() + static_cast<int>(fraction * channel.width());
}

// The playing position changes the value at every video refresh; the slider is painted again only
// when its thumb moves on screen.
void CSliderCtrlEx::sliderChange(SliderChange change)
{
    // Skipping the base call skips the repaint it would request. Range and other changes always
    // pass through.
    if (change == SliderValueChange && ThumbX() == m_paintedThumbX) return;
    QSlider::sliderChange(change);
}

void CSliderCtrlEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), m_bk);
    const QRect channel = ChannelRect();
    const int y = height() / 2;
    painter.setPen(QPen(m_channel, 3));
    painter.drawLine(channel.left(), y, channel.right(), y);

    const int thumbX = ThumbX();
    // Stored so that sliderChange can tell whether the thumb moved on screen.
    m_paintedThumbX = thumbX;
    // Six strokes, from 6 pixels down to 1, each at alpha 50, overlap most at the centre line,
    // giving a glow that fades towards the edges.
    for (int width = 6; width >= 1; --width) {
        QColor glow = m_progress;
        glow.setAlpha(50);
        painter.setPen(QPen(glow, width));
        painter.drawLine(channel.left(), y, thumbX, y);
    }
    painter.setPen(QPen(m_thumbLine, 2));
    painter.setBrush(Qt::NoBrush);
    for (const int x : ChapterMarks(channel.width())) painter.drawEllipse(QPoint(channel.left() + x, y), 3, 3);
    painter.setPen(QPen(m_thumbLine, 4));
    painter.setBrush(m_thumbFill);
    // Drawn last, so the thumb covers the progress line and any chapter mark beneath it.
    painter.drawEllipse(QPoint(thumbX, y), kThumb / 2, kThumb / 2);
}
