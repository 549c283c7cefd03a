// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user meets it: the control bar's pictures and layout, clicks on the seek bar,
// the wheel, the recent files, the command line's subtitle, chapter keys, and playback speed in
// any locale. Runs for real only on an X display (tests/e2e/main_window.sh); offscreen it skips.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/command_line_actions.h"
#include "app/command_line_parser.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/commands/main_menu.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/pelmora_app.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/power_actions.h"
#include "app/view/slider_ctrl_ex.h"
#include "engine/pelmora.h"
#include "platform/isolated_home.h"
#include "support/app_test_doubles.h"
#include "support/main_window_fixture.h"
#include "support/test_support.h"

namespace {

using pelmora_test::QuietApp;

using namespace CommandId;
using MediaPlayer::kStatePausedByUser;
using MediaPlayer::kStatePlaying;

class MainWindow : public pelmora_test::MainWindowFixture {
protected:
    CObjectHolder& Bar() { return frame->ControlBar(); }
    int State() const { return frame->Engine() ? frame->Engine()->State() : 0; }
    bool Playing() const { return frame->Engine() && (State() & kStatePlaying) && !frame->IsOpeningMedia(); }
    double Position() const { return frame->Engine() ? frame->Engine()->Position() : NAN; }
    CMainMenu& Menu() { return frame->Commands().Menu(); }

    bool Open(const std::string& fixture)
    {
        frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture(fixture)), -1, -1, -1, 0, -1);
        return QTest::qWaitFor([this] { return Playing() && Position() >= 0.2; }, 15000);
    }

    // Every control of the bar lies inside it and covers no other one.
    void ExpectNoOverlap(const char* where)
    {
        QApplication::processEvents();
        std::vector<std::pair<int, QRect>> placed;
        for (int id :
             {CObjectHolder::kElapsed, CObjectHolder::kTotal, CObjectHolder::kVolumeLabel, CObjectHolder::kSeekBar,
              CObjectHolder::kPlaylist, CObjectHolder::kFullScreen, CObjectHolder::kRepeat, CObjectHolder::kShuffle,
              CObjectHolder::kRecord, CObjectHolder::kOpenFiles, CObjectHolder::kPrevious, CObjectHolder::kPlayPause,
              CObjectHolder::kNext, CObjectHolder::kStop, CObjectHolder::kMute, CObjectHolder::kVolume}) {
            const QRect r = Bar().Control(id)->geometry();
            EXPECT_TRUE(Bar().rect().contains(r)) << where << ": control " << id << " leaves the bar";
            for (const auto& [other, rect] : placed)
                EXPECT_FALSE(r.intersects(rect)) << where << ": " << id << " covers " << other;
            placed.emplace_back(id, r);
        }
    }

private:
    pelmora_test::IsolatedHome m_home;
};

TEST_F(MainWindow, ControlBarLayoutAtTheDefaultAndTheSmallestSize)
{
    EXPECT_LE(frame->PlayListPane().width(), frame->width() / 3) << "the video gets two thirds at the first start";
    ExpectNoOverlap("default size");
    EXPECT_TRUE(Bar().Control(CObjectHolder::kStop)->isVisible());
    frame->resize(640, 320);
    (void)QTest::qWaitFor([&] { return frame->width() <= 660; }, 2000);
    ExpectNoOverlap("640 x 320");
}

// The play button shows the pause picture while playing; buttons whose command did nothing keep
// their look; the mute and repeat buttons show their states.
TEST_F(MainWindow, ButtonsShowWhatTheCommandsDid)
{
    auto* fullScreen = static_cast<QAbstractButton*>(Bar().Control(CObjectHolder::kFullScreen));
    fullScreen->click();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(fullScreen->isChecked()) << "full screen without media did nothing";
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kPlayPause), 0);

    ASSERT_TRUE(Open("long.mp4"));
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kPlayPause), 1);
    static_cast<QAbstractButton*>(Bar().Control(CObjectHolder::kPlayPause))->click();
    EXPECT_TRUE(State() & kStatePausedByUser);
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kPlayPause), 0);
    Menu().Action(kPlayPause)->trigger();  // the menu and its key take the same way
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kPlayPause), 1);

    QAction* mute = Menu().Action(kMute);
    const bool wasMuted = Settings().VolumeMute != 0;
    static_cast<QAbstractButton*>(Bar().Control(CObjectHolder::kMute))->click();
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kMute), wasMuted ? 0 : 1);
    Menu().RefreshAll();
    EXPECT_EQ(mute->isChecked(), !wasMuted) << "the menu's check mark follows mute";
    EXPECT_EQ(frame->View().OSD().Text(), wasMuted ? "Mute off" : "Mute on");

    for (int expected : {1, 2, 0}) {
        static_cast<QAbstractButton*>(Bar().Control(CObjectHolder::kRepeat))->click();
        EXPECT_EQ(Bar().ShownState(CObjectHolder::kRepeat), expected);
    }
    frame->OnCommand(kStop);
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kPlayPause), 0);
}

// A click in the middle of the seek bar lands on the seek bar (no button over it) and seeks there.
TEST_F(MainWindow, ClickInTheMiddleOfTheSeekBarSeeks)
{
    ASSERT_TRUE(Open("long.mp4"));
    CSliderCtrlEx& seek = Bar().SeekBar();
    const QPoint middle = seek.rect().center();
    EXPECT_EQ(frame->childAt(frame->mapFromGlobal(seek.mapToGlobal(middle))), &seek);
    QTest::mouseClick(&seek, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Position() > 6.5 && Position() < 10; }, 10000)) << Position();
    EXPECT_FALSE(State() & kStatePausedByUser);

    // Paused, a seek shows its position at once.
    frame->OnCommand(kPlayPause);
    QTest::mouseClick(&seek, Qt::LeftButton, Qt::NoModifier, QPoint(seek.width() / 4, middle.y()));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return static_cast<QLabel*>(Bar().Control(CObjectHolder::kElapsed))->text() == "00:00:03"; }, 5000))
        << static_cast<QLabel*>(Bar().Control(CObjectHolder::kElapsed))->text().toStdString();
}

TEST_F(MainWindow, WheelTotalLabelAndDoubleClick)
{
    ASSERT_TRUE(Open("long.mp4"));
    Settings().MouseWheelAction = 1;
    const int volume = 64;
    frame->SetVolume(volume);
    auto wheel = [this](int delta) {
        const QPointF at(frame->View().width() / 2, frame->View().height() / 2);
        QWheelEvent event(at, frame->View().mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Only a spontaneous wheel event travels up from the view; this one goes to the frame.
        QApplication::sendEvent(frame, &event);
    };
    wheel(120);
    EXPECT_GT(Settings().nVolume, volume);
    EXPECT_EQ(frame->Engine()->Volume(), Settings().nVolume);
    wheel(-120);
    wheel(-120);
    EXPECT_LT(Settings().nVolume, volume);

    // The total-time label toggles to the remaining time and back.
    auto* total = static_cast<QLabel*>(Bar().Control(CObjectHolder::kTotal));
    QTest::mouseClick(total, Qt::LeftButton);
    EXPECT_EQ(Settings().TimeMode, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return total->text() != "00:00:16"; }, 3000));
    QTest::mouseClick(total, Qt::LeftButton);
    EXPECT_EQ(Settings().TimeMode, 0);
    EXPECT_EQ(total->text(), "00:00:16");

    // One double click: full screen once, the play state as it was.
    Settings().EnablePlayPauseOnScreen = 1;
    QTest::mouseDClick(&frame->View(), Qt::LeftButton);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(State() & kStatePausedByUser);
    frame->ToggleFullScreen();
    QTest::mouseClick(&frame->View(), Qt::LeftButton);
    EXPECT_TRUE(State() & kStatePausedByUser) << "one click pauses once";
}

TEST_F(MainWindow, RecentFilesMenuListsOnlyWhatWasOpened)
{
    ASSERT_TRUE(Open("long.mp4"));
    ASSERT_TRUE(Open("clip.mkv"));
    Menu().RebuildDynamic();
    const auto items = Menu().DynamicItems(CMainMenu::Dynamic::RecentFiles);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), "&1 clip.mkv");
    EXPECT_EQ(items[1]->text(), "&2 long.mp4");
    Menu().RefreshAll();
    EXPECT_TRUE(Menu().Action(kClearRecentList)->isEnabled());
    Menu().Action(kClearRecentList)->trigger();
    Menu().RebuildDynamic();
    EXPECT_TRUE(Menu().DynamicItems(CMainMenu::Dynamic::RecentFiles).empty());
    Menu().RefreshAll();
    EXPECT_FALSE(Menu().Action(kClearRecentList)->isEnabled());
}

// `pelmora "/f:clip.mkv" "/sub:cue.srt"`: the subtitle is added once playback has started and shows.
TEST_F(MainWindow, CommandLineSubtitleShowsOnScreen)
{
    const std::string clip = pelmora_test::Fixture("clip.mkv");
    const std::string cue = pelmora_test::Fixture("cue.srt");
    CarryOutStartupCommandLine(ParseStartupCommandLine({"/f:" + clip, "/sub:" + cue}), *frame);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Playing() && Position() >= 0.5; }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame->View().OSD().Text().startsWith("Subtitle track added"); }, 5000))
        << frame->View().OSD().Text().toStdString();
    // White text over the black picture in the lower half of the view.
    CPelmoraView& view = frame->View();
    auto brightPixels = [&view] {
        const QPoint origin = view.mapToGlobal(QPoint(0, view.height() / 2));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        int bright = 0;
        for (int y = origin.y(); y < origin.y() + view.height() / 2; y += 2)
            for (int x = origin.x(); x < origin.x() + view.width(); x += 2)
                if (qGray(shot.pixel(x, y)) > 200) ++bright;
        return bright;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightPixels() > 20; }, 5000)) << brightPixels();
}

// A later start's "/vol:" reaches the playing engine; "/m" and "/r" are the commands themselves.
TEST_F(MainWindow, ForwardedSwitchesReachThePlayingMedia)
{
    Settings().VolumeMute = 0;
    Settings().Repeat = 0;
    ASSERT_TRUE(Open("long.mp4"));
    EXPECT_EQ(CarryOutForwardedCommandLine({"pelmora", "/vol:32", "/m", "/r"}, *frame), 0);
    EXPECT_EQ(frame->Engine()->Volume(), 32);
    EXPECT_TRUE(frame->Engine()->Muted());
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kMute), 1);
    EXPECT_EQ(Bar().ShownState(CObjectHolder::kRepeat), 1);
    EXPECT_EQ(frame->View().OSD().Text(), "Repeat one");
}

// Next chapter on a file without chapters leaves playback alone; past the last chapter it never
// seeks beyond the end.
TEST_F(MainWindow, ChapterKeys)
{
    ASSERT_TRUE(Open("long.mp4"));
    const double before = Position();
    frame->OnCommand(kNextChapter);
    QTest::qWait(700);
    EXPECT_TRUE(Playing());
    EXPECT_LT(Position(), before + 3) << "no ten-minute jump";

    ASSERT_TRUE(Open("chapters3.mkv"));
    frame->OnCommand(kNextChapter);
    EXPECT_EQ(frame->View().OSD().Text(), "Seek to: 00:00:03");
    ASSERT_TRUE(QTest::qWaitFor([this] { return Position() >= 3.0 && Position() < 5.5; }, 10000)) << Position();
    frame->OnCommand(kNextChapter);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Position() >= 6.0; }, 10000)) << Position();
    frame->OnCommand(kNextChapter);
    EXPECT_EQ(frame->View().OSD().Text(), "Seek to: 00:00:08") << "the end, not ten minutes later";
}

// A file that cannot be played says why in words a user understands.
TEST_F(MainWindow, UnplayableFileSaysWhy)
{
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("noise.mp4")), -1, -1, -1, 0, -1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame->HasEngine(); }, 15000));
    EXPECT_EQ(frame->View().OSD().Text(), "Cannot play noise.mp4: it is no media file, or it is damaged");
}

// Filter arguments such as "atempo=1.500000" keep their decimal point whatever LC_NUMERIC the
// user has (the e2e script runs this under de_DE.UTF-8 too): the sound goes on at 1.5x.
TEST_F(MainWindow, SpeedChangeKeepsTheSoundInEveryLocale)
{
    if (const char* wanted = std::getenv("PELMORA_EXPECT_LOCALE")) {
        const char* collate = std::setlocale(LC_COLLATE, nullptr);
        ASSERT_TRUE(collate && QByteArray(collate).startsWith(wanted)) << (collate ? collate : "");
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    ASSERT_TRUE(Open("long.mp4"));
    for (int i = 0; i < 10; ++i) Menu().Action(kSpeedUp)->trigger();
    EXPECT_FLOAT_EQ(frame->Engine()->Speed(), 1.5f);
    const double at = Position();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Position() >= at + 2.0; }, 10000)) << Position();
    EXPECT_GE(frame->Engine()->CurrentTrack(MediaPlayer::kTrackAudio), 0) << "the audio track is still open";
}

}  // namespace
