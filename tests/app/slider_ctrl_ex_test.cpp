// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "app/view/slider_ctrl_ex.h"
#include "platform/window_message.h"

namespace {

// QApplication keeps a reference to argc and uses argv, so both live for the whole program rather
// than on a test's stack.
int g_argc = 1;
char g_name[] = "slider_ctrl_ex_test";
char* g_argv[] = {g_name, nullptr};

// Receives the slider's notifications. Every event for which MessageOf returns non-zero is
// recorded as its message and LParam and then consumed; other events go on to QObject.
class Frame : public QObject {
public:
    std::vector<std::pair<int, std::intptr_t>> got;

protected:
    bool event(QEvent* e) override
    {
        if (const int m = CWindowMessage::MessageOf(e)) {
            got.emplace_back(m, static_cast<CWindowMessage*>(e)->LParam());
            return true;
        }
        return QObject::event(e);
    }
};

TEST(SliderCtrlEx, ClickValueMapsTheChannel)
{
    // Worked values: x = 10 starts the span and gives 0, and x = 200 = 10 + 190 gives 32767. x =
    // 105 is 95 pixels in, and 95 * 32767 / 190 = 16383.5 rounds to 16384. x = 11 gives 172.46, so
    // 172. x = 0 and x = 400 clamp to 0 and 32767.
    struct Case {
        int x, expect;
    };
    // Channel from 5, 200 wide, thumb 10: usable span 190 pixels from x = 10.
    for (const Case c : {Case{10, 0}, Case{200, 32767}, Case{105, 16384}, Case{0, 0}, Case{400, 32767}, Case{11, 172}})
        EXPECT_EQ(CSliderCtrlEx::ClickValue(c.x, 5, 200, 10, 0, 32767), c.expect) << c.x;
    // A 10-pixel channel with a 10-pixel thumb leaves no span, and the result is the minimum
    // instead of a division by zero.
    EXPECT_EQ(CSliderCtrlEx::ClickValue(50, 0, 10, 10, 0, 128), 0) << "no usable span";
}

TEST(SliderCtrlEx, HoverTextsAndChapterMarks)
{
    // Each test builds its own QApplication, since only one may exist at a time and this one is
    // destroyed at the end of the test.
    QApplication app(g_argc, g_argv);
    CSliderCtrlEx volume(CSliderCtrlEx::Kind::Volume);
    EXPECT_EQ(volume.maximum(), 128);
    // Volume text is a percentage of the maximum, 128, so 64 reads 50%.
    EXPECT_EQ(volume.HoverText(64), "50%");
    EXPECT_EQ(volume.HoverText(128), "100%");

    CSliderCtrlEx seek(CSliderCtrlEx::Kind::Seek);
    EXPECT_EQ(seek.maximum(), 32767);
    EXPECT_FALSE(seek.isEnabled());
    EXPECT_EQ(seek.HoverText(100), "") << "unknown duration shows no time";
    seek.SetDuration(3600LL * 1000000);
    // With a one-hour duration the value spans 0 to 32767. 16384 is 1800.05 s, shown as 00:30:00.
    EXPECT_EQ(seek.HoverText(32767), "01:00:00");
    EXPECT_EQ(seek.HoverText(16384), "00:30:00");

    seek.SetChapters({0});
    EXPECT_TRUE(seek.ChapterMarks(100).empty()) << "one chapter is no chapter list";
    seek.SetChapters({0, 900LL * 1000000, 1800LL * 1000000});
    // Chapters at 900 s and 1800 s of 3600 s land at 25 and 50 for a width of 100; the chapter at
    // 0 gives no mark.
    EXPECT_EQ(seek.ChapterMarks(100), (std::vector<int>{25, 50}));
    // The low byte is red: 0x46 = 70, 0x82 = 130 green, 0xB4 = 180 blue.
    EXPECT_EQ(CSliderCtrlEx::FromColorRef(0xB48246), QColor(70, 130, 180));
}

TEST(SliderCtrlEx, ClickJumpsAndTellsTheFrame)
{
    QApplication app(g_argc, g_argv);
    Frame frame;
    CSliderCtrlEx seek(CSliderCtrlEx::Kind::Seek);
    // Notifications go to frame as kPositionChanged, whose value the test expects to be 1029.
    seek.SetNotify(&frame, WindowMessages::kPositionChanged);
    seek.resize(210, 22);
    seek.setEnabled(true);
    seek.show();
    // A click at x = 110 jumps straight to the clicked value rather than stepping. The test
    // computes that value with the same ClickValue, a channel from 5 that is 200 wide and a thumb
    // of 10: 100 * 32767 / 190 is about 17246. The frame gets that value as LParam.
    QTest::mouseClick(&seek, Qt::LeftButton, {}, QPoint(110, 11));
    ASSERT_FALSE(frame.got.empty());
    EXPECT_EQ(frame.got.front().first, 1029);
    const std::intptr_t expected = CSliderCtrlEx::ClickValue(110, 5, 200, 10, 0, 32767);
    EXPECT_EQ(frame.got.front().second, expected);
    EXPECT_EQ(seek.value(), expected);
}

// Guards against keys and the wheel moving the handle without the frame hearing of it.
TEST(SliderCtrlEx, KeysAndWheelTellTheFrameWhatTheHandleShows)
{
    QApplication app(g_argc, g_argv);
    Frame frame;
    CSliderCtrlEx seek(CSliderCtrlEx::Kind::Seek);
    seek.SetNotify(&frame, WindowMessages::kPositionChanged);
    seek.resize(210, 22);
    seek.setEnabled(true);
    seek.setValue(5000);
    seek.show();
    // Home, End and PageDown must each give exactly one notification, carrying the value the
    // handle then shows.
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown}) {
        frame.got.clear();
        QTest::keyClick(&seek, key);
        ASSERT_EQ(frame.got.size(), 1u) << key;
        EXPECT_EQ(frame.got.front().second, seek.value()) << key;
    }
    // PageDown moved the value down from the maximum that End set, so the wheel step below has
    // room to change it.
    EXPECT_LT(seek.value(), 32767);
    frame.got.clear();
    const QPointF at(100, 11);
    // One wheel notch (angle delta 120) is sent straight to the slider; the last notification must
    // carry the final value.
    QWheelEvent wheel(at, seek.mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&seek, &wheel);
    ASSERT_FALSE(frame.got.empty());
    EXPECT_EQ(frame.got.back().second, seek.value());
}

}  // namespace

#include <QMouseEvent>

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // Counts the Paint events reaching the watched object; returning false lets each one through,
    // so painting still happens.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The position moves the value at every refresh; only a move of the thumb on screen repaints.
TEST(SliderCtrlEx, ValueChangesRepaintOnlyWhenTheThumbMoves)
{
    QApplication app(g_argc, g_argv);
    CSliderCtrlEx seek(CSliderCtrlEx::Kind::Seek);
    seek.resize(210, 22);
    seek.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&seek));
    // processEvents flushes the repaint for 1000 before the counter is installed, so only later
    // paints count.
    seek.setValue(1000);
    QApplication::processEvents();
    PaintCounter counter;
    seek.installEventFilter(&counter);
    seek.setValue(1010);  // a fraction of a pixel on a 200-pixel channel
    QApplication::processEvents();
    // 10 out of 32767 over a 190-pixel span is about 0.06 pixel, so the thumb does not move.
    EXPECT_EQ(counter.paints, 0);
    // 1000 more moves the thumb about 5.8 pixels: exactly one paint.
    seek.setValue(2000);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(seek.value(), 2000);
}

TEST(SliderCtrlEx, HoverHandlerGetsTheTimeUnderThePointer)
{
    QApplication app(g_argc, g_argv);
    CSliderCtrlEx seek(CSliderCtrlEx::Kind::Seek);
    seek.resize(210, 22);
    seek.setEnabled(true);  // enabled once media plays
    std::vector<std::int64_t> times;
    int leaves = 0;
    seek.SetHoverHandler([&](std::int64_t t, QPoint) { times.push_back(t); });
    seek.SetLeaveHandler([&] { ++leaves; });
    auto hover = [&](int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 11), seek.mapToGlobal(QPointF(x, 11)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&seek, &move);
    };
    // x = 105 with no duration set gives no handler call.
    hover(105);
    EXPECT_TRUE(times.empty()) << "unknown duration: no thumbnail request";
    seek.SetDuration(100LL * 1000000);
    // x = 200 is the end of the span, so the handler gets the full 100 s in microseconds.
    hover(200);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], 100LL * 1000000);
    QEvent leave(QEvent::Leave);
    // A Leave event reaches the leave handler once.
    QApplication::sendEvent(&seek, &leave);
    EXPECT_EQ(leaves, 1);
}

}  // namespace
