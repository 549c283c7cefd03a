// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/settings/app_settings.h"
#include "app/frame/main_frame.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/pelmora_app.h"
#include "app/view/pelmora_view.h"
#include "app/view/slider_ctrl_ex.h"
#include "platform/isolated_home.h"
#include "platform/window_message.h"

namespace {

// Each test builds its own QApplication from these, and Qt requires them to stay valid for its
// lifetime.
int g_argc = 1;
char g_name[] = "object_holder_test";
char* g_argv[] = {g_name, nullptr};

TEST(ObjectHolder, ControlsFollowTheirEdges)
{
    struct Case {
        int id;
        QRect at800, at1200;
    };
    // The shifts show each anchor. Seek bar: left edge fixed at 70, width grows by the full 400.
    // Play/pause: moves 200, centred, since 376 + 24 = 400 = 800 / 2. Stop: also moves 200. Total,
    // mute and volume: move 400, tied to the right edge. Playlist: stays at the left.
    const Case cases[] = {
        {CObjectHolder::kSeekBar, {70, 2, 665, 22}, {70, 2, 1065, 22}},
        {CObjectHolder::kPlayPause, {376, 26, 48, 48}, {576, 26, 48, 48}},
        {CObjectHolder::kStop, {456, 38, 24, 24}, {656, 38, 24, 24}},
        {CObjectHolder::kTotal, {740, 5, 55, 16}, {1140, 5, 55, 16}},
        {CObjectHolder::kMute, {640, 38, 24, 24}, {1040, 38, 24, 24}},
        {CObjectHolder::kVolume, {665, 39, 90, 22}, {1065, 39, 90, 22}},
        {CObjectHolder::kPlaylist, {10, 38, 24, 24}, {10, 38, 24, 24}},
    };
    for (const Case& c : cases) {
        // PlaceOf is static and computes geometry from width and height alone, so these cases need
        // no QApplication.
        EXPECT_EQ(CObjectHolder::PlaceOf(c.id, 800, CObjectHolder::kHeight), c.at800) << c.id;
        EXPECT_EQ(CObjectHolder::PlaceOf(c.id, 1200, CObjectHolder::kHeight), c.at1200) << c.id;
    }
}

// From the narrowest bar up, the seek bar's row and the buttons' row never meet and no two
// controls share a pixel.
TEST(ObjectHolder, NoControlCoversAnotherAtAnyWidth)
{
    const int ids[] = {
        CObjectHolder::kElapsed,  CObjectHolder::kTotal,      CObjectHolder::kVolumeLabel, CObjectHolder::kSeekBar,
        CObjectHolder::kPlaylist, CObjectHolder::kFullScreen, CObjectHolder::kRepeat,      CObjectHolder::kShuffle,
        CObjectHolder::kRecord,   CObjectHolder::kOpenFiles,  CObjectHolder::kPrevious,    CObjectHolder::kPlayPause,
        CObjectHolder::kNext,     CObjectHolder::kStop,       CObjectHolder::kMute,        CObjectHolder::kVolume};
    // Widths step by 37 from the minimum to 2000, and the a < b test checks each pair once.
    for (int width = CObjectHolder::kMinimumWidth; width <= 2000; width += 37) {
        const QRect bar(0, 0, width, CObjectHolder::kHeight);
        for (int a : ids) {
            const QRect ra = CObjectHolder::PlaceOf(a, width, CObjectHolder::kHeight);
            EXPECT_TRUE(bar.contains(ra)) << a << " at " << width;
            for (int b : ids) {
                if (a < b) {
                    EXPECT_FALSE(ra.intersects(CObjectHolder::PlaceOf(b, width, CObjectHolder::kHeight)))
                        << a << " and " << b << " at " << width;
                }
            }
        }
    }
}

TEST(ObjectHolder, ButtonsSendTheirCommandsAndShowTheSettings)
{
    QApplication app(g_argc, g_argv);
    CAppSettings settings;
    settings.VolumeMute = 1;
    settings.Shuffle = 1;
    QObject frame;
    CObjectHolder bar(settings, &frame);
    bar.resize(800, CObjectHolder::kHeight);
    bar.show();
    // The buttons take their initial state from the settings: mute and shuffle are on and repeat
    // is off.
    EXPECT_TRUE(static_cast<QAbstractButton*>(bar.Control(CObjectHolder::kMute))->isChecked());
    EXPECT_TRUE(static_cast<QAbstractButton*>(bar.Control(CObjectHolder::kShuffle))->isChecked());
    EXPECT_FALSE(static_cast<QAbstractButton*>(bar.Control(CObjectHolder::kRepeat))->isChecked());
    // With nothing open, the seek bar is disabled.
    EXPECT_FALSE(bar.SeekBar().isEnabled());
    EXPECT_EQ(bar.VolumeSlider().value(), 128);

    // The spy records each Command emission, and the first argument of each record is the command
    // id, in click order.
    QSignalSpy commands(&bar, &CObjectHolder::Command);
    QTest::mouseClick(static_cast<QAbstractButton*>(bar.Control(CObjectHolder::kPlayPause)), Qt::LeftButton);
    QTest::mouseClick(static_cast<QAbstractButton*>(bar.Control(CObjectHolder::kStop)), Qt::LeftButton);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0][0].toInt(), 32860);
    EXPECT_EQ(commands[1][0].toInt(), 32865);
    // The click alone changes no picture: the frame shows what the command did.
    EXPECT_EQ(bar.ShownState(CObjectHolder::kPlayPause), 0);
    EXPECT_FALSE(static_cast<QAbstractButton*>(bar.Control(CObjectHolder::kPlayPause))->isChecked());
    // Only SetPlaying changes the play/pause picture.
    bar.SetPlaying(true);
    EXPECT_EQ(bar.ShownState(CObjectHolder::kPlayPause), 1);

    // Elapsed time is in microseconds: 3723 s is 1 h 2 min 3 s, which shows as "01:02:03".
    bar.SetElapsed(3723LL * 1000000);
    EXPECT_EQ(static_cast<QLabel*>(bar.Control(CObjectHolder::kElapsed))->text(), "01:02:03");
    bar.SetVolumeLabel(64);
    // 64 shows as 50%, so the label scales the value against 128, the slider value seen above.
    EXPECT_EQ(static_cast<QLabel*>(bar.Control(CObjectHolder::kVolumeLabel))->text(), "50%");
}

TEST(MainFrame, VolumeSliderMessageSetsTheVolumeAndShowsTheOSD)
{
    pelmora_test::IsolatedHome home;
    QApplication app(g_argc, g_argv);
    CPelmoraApp pelmora;
    CAppSettings settings;
    CMainFrame frame(pelmora, settings);
    frame.show();
    // The last argument carries the new volume. It reaches the settings, the slider and the OSD
    // text.
    SendWindowMessage(&frame, WindowMessages::kVolumeChanged, 0, 64);
    EXPECT_EQ(settings.nVolume, 64);
    EXPECT_EQ(frame.ControlBar().VolumeSlider().value(), 64);
    EXPECT_TRUE(frame.View().OSD().isVisible());
    EXPECT_EQ(frame.View().OSD().Text(), "Volume level: 50%");

    // Buttons change the settings they show.
    frame.OnCommand(32864);
    EXPECT_EQ(settings.VolumeMute, 1);
    frame.OnCommand(32867);
    EXPECT_EQ(settings.Repeat, 1);
    // No engine: full screen cannot be entered.
    frame.OnCommand(32810);
    EXPECT_FALSE(frame.isFullScreen());
}

TEST(PelmoraView, NativeUnpaintedWidgetThatHidesTheIdleCursor)
{
    QApplication app(g_argc, g_argv);
    QWidget top;
    auto* view = new CPelmoraView(&top);
    view->resize(320, 240);
    top.resize(320, 240);
    // A native window with paint-on-screen and no paint engine means Qt draws nothing itself,
    // leaving the surface to the SDL window.
    EXPECT_TRUE(view->testAttribute(Qt::WA_NativeWindow));
    EXPECT_TRUE(view->testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_EQ(view->paintEngine(), nullptr);
    QString error;
    EXPECT_TRUE(view->CreateSDLWindow(&error)) << "no native window offscreen: skipped, not failed";
    int redraws = 0;
    view->SetRedrawHandler([&] { ++redraws; });
    top.show();
    // A paint event sent by hand must run the redraw handler exactly once.
    QPaintEvent paint(view->rect());
    QApplication::sendEvent(view, &paint);
    EXPECT_EQ(redraws, 1) << "a paint only asks for a redraw";

    // Each move is synthetic and lands at (x, x) in view coordinates.
    auto move = [&](int x) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, x), view->mapToGlobal(QPointF(x, x)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // The cursor hides when idle only while media is open.
    view->SetMediaOpen(true);
    move(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->cursor().shape() == Qt::BlankCursor; }, 5000));
    // A further move brings the cursor back.
    move(30);
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
}

}  // namespace
