// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <QColor>
#include <QSlider>

// The seek bar (0 to 32767) and the volume slider (0 to 128) of the control bar: a click in the
// channel jumps there, hovering shows the time or volume under the pointer, chapters are marked.
// Every new position is sent to the frame as a window message (1029 or 1028, lParam = position).
class CSliderCtrlEx : public QSlider {
    Q_OBJECT
public:
    enum class Kind { Seek, Volume };
    static constexpr std::int64_t kNoDuration = std::numeric_limits<std::int64_t>::min();

    explicit CSliderCtrlEx(Kind kind, QWidget* parent = nullptr);

    // Where the positions go (the main frame) and as which message.
    void SetNotify(QObject* target, int message);

    void SetDuration(std::int64_t durationUs)
    {
        m_duration = durationUs;
        update();
    }
    std::int64_t Duration() const { return m_duration; }
    // Chapter start times in microseconds.
    void SetChapters(std::vector<std::int64_t> startsUs);
    void SetColors(int bk, int channel, int progress, int thumbLine, int thumbFill);  // COLORREF
    // Seek thumbnails: when set (and the duration is known), hovering calls it with the time
    // under the pointer and the pointer's global position instead of showing the tooltip.
    void SetHoverHandler(std::function<void(std::int64_t timeUs, QPoint globalPos)> handler)
    {
        m_hoverHandler = std::move(handler);
    }
    // Hides whatever the hover handler showed.
    void SetLeaveHandler(std::function<void()> handler) { m_leaveHandler = std::move(handler); }

    // The text shown while hovering `value` ("%" of 128 for volume, "%02d:%02d:%02d" for seeking;
    // empty when the duration is unknown).
    QString HoverText(int value) const;
    // Value under x for a click in a channel from channelLeft, channelWidth wide, with the thumb's width.
    static int ClickValue(int x, int channelLeft, int channelWidth, int thumbWidth, int minimum, int maximum);
    // x of each chapter mark along a channel of `length` pixels (only positive ones).
    std::vector<int> ChapterMarks(int length) const;

    static QColor FromColorRef(int colorRef);
    static QString FormatTime(std::int64_t microseconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    QRect ChannelRect() const;
    int ThumbX() const;
    void Notify(int value);

    static constexpr int kThumb = 10;

    Kind m_kind;
    QObject* m_target = nullptr;
    int m_message = 0;
    std::int64_t m_duration = kNoDuration;
    std::vector<std::int64_t> m_chapters;
    int m_lastClickValue = -1;
    int m_lastHoverX = -1;
    int m_paintedThumbX = -1;  // where the last paint put the thumb
    std::function<void(std::int64_t, QPoint)> m_hoverHandler;
    std::function<void()> m_leaveHandler;
    QColor m_bk, m_channel, m_progress, m_thumbLine, m_thumbFill;
};
