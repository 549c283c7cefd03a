// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands on the engine it owns: keys on the focused view and in full screen,
// menu items and control-bar buttons, each effect read back from the window's engine. Runs for
// real only on an X display (tests/e2e/main_frame_commands.sh starts it under Xvfb).
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/dialogs/media_info_sheet.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/commands/main_menu.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/pelmora_app.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/power_actions.h"
#include "engine/pelmora.h"
#include "platform/isolated_home.h"
#include "playlist/play_list.h"
#include "support/app_test_doubles.h"
#include "support/main_window_fixture.h"
#include "support/test_support.h"

namespace {

using pelmora_test::QuietApp;

using namespace CommandId;
using MediaPlayer::kStatePausedByUser;
using MediaPlayer::kStatePlaying;

class FrameCommands : public pelmora_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        if (frame->IsPlaylistPaneVisible()) frame->TogglePlaylistPane();  // the view gets the window's width
        Settings().Repeat = 1;  // the 6 s clip loops instead of ending mid-test
        Settings().SeekIncrVal = 2;
        Settings().AspectRatio = 1;
        Settings().nVolume = 128;
    }

    QString Osd() { return frame->View().OSD().Text(); }

    MediaPlayer::Pelmora& Engine() { return *frame->Engine(); }
    int State() const { return frame->Engine() ? frame->Engine()->State() : 0; }
    bool Playing() const { return frame->Engine() && (State() & kStatePlaying) && !frame->IsOpeningMedia(); }
    double Position() const { return frame->Engine() ? frame->Engine()->Position() : NAN; }
    CMainMenu& Menu() { return frame->Commands().Menu(); }
    QAction& Action(int id) { return *Menu().Action(id); }

    bool OpenMulti()
    {
        frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("multi.mkv")), -1, -1, -1, 0, -1);
        if (!QTest::qWaitFor([this] { return Playing() && Position() >= 0.2; }, 15000)) return false;
        frame->activateWindow();
        frame->View().setFocus();
        Menu().RefreshAll();  // shortcuts of disabled items do nothing
        return QTest::qWaitForWindowActive(frame);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&frame->View(), key, modifiers);
    }

    // Position after a seek has been carried out (the clip loops, so stay within one turn).
    bool SettlesNear(double seconds)
    {
        return QTest::qWaitFor([&] { return std::fabs(Position() - seconds) < 0.7; }, 10000);
    }

    int TrackOf(int mediaType, const char* language)
    {
        for (QAction* item : Menu().DynamicItems(mediaType == 1 ? CMainMenu::Dynamic::AudioTracks
                                                                : CMainMenu::Dynamic::SubtitleTracks)) {
            if (item->text().contains(QLatin1String(language))) return item->data().toInt() - kTrackBase;
        }
        return -1;
    }

    void TriggerTrack(int position)
    {
        for (CMainMenu::Dynamic kind : {CMainMenu::Dynamic::AudioTracks, CMainMenu::Dynamic::SubtitleTracks}) {
            for (QAction* item : Menu().DynamicItems(kind)) {
                if (item->data().toInt() == kTrackBase + position) return item->trigger();
            }
        }
        ADD_FAILURE() << "no menu item for track " << position;
    }

    // Bright (text) pixels on screen in the top or bottom third of the view.
    int BrightPixels(bool top)
    {
        CPelmoraView& view = frame->View();
        const QPoint origin = view.mapToGlobal(QPoint(0, 0));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const int first = origin.y() + (top ? 0 : view.height() * 2 / 3);
        int count = 0;
        for (int y = first; y < first + view.height() / 3; ++y)
            for (int x = origin.x(); x < origin.x() + view.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() > 600) ++count;
            }
        return count;
    }

    // Width of the picture on screen: the non-black run along the view's middle row.
    int PictureWidth()
    {
        CPelmoraView& view = frame->View();
        const QPoint origin = view.mapToGlobal(QPoint(0, 0));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const int y = origin.y() + view.height() / 2;
        int first = -1, last = -1;
        for (int x = origin.x(); x < origin.x() + view.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > 90) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return first < 0 ? 0 : last - first + 1;
    }

    // Waits until the picture's width on screen is `ratio` times `reference`.
    bool WidthBecomes(int reference, double ratio)
    {
        return QTest::qWaitFor([&] { return std::fabs(PictureWidth() - reference * ratio) < reference * 0.05; }, 5000);
    }

private:
    pelmora_test::IsolatedHome m_home;
};

TEST_F(FrameCommands, KeysOnTheViewDrivePlaybackAndANewEngineKeepsSpeedAndZoom)
{
    ASSERT_TRUE(OpenMulti());
    Key(Qt::Key_Space);
    EXPECT_TRUE(State() & kStatePausedByUser);
    Key(Qt::Key_Space);
    EXPECT_FALSE(State() & kStatePausedByUser);

    // Seeks by the configured step.
    double before = Position();
    Key(Qt::Key_Right);
    EXPECT_NEAR(Engine().PendingSeekTarget(), before + 2, 0.3);
    ASSERT_TRUE(SettlesNear(before + 2)) << Position();
    before = Position();
    Key(Qt::Key_Left);
    EXPECT_NEAR(Engine().PendingSeekTarget(), before - 2, 0.3);
    ASSERT_TRUE(SettlesNear(before - 2)) << Position();

    // Chapters start at 0, 2 and 4 s.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(frame->View().OSD().Text(), "Chapter: Two");
    ASSERT_TRUE(SettlesNear(2.3)) << Position();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(frame->View().OSD().Text(), "Chapter: One");
    ASSERT_TRUE(SettlesNear(0.3)) << Position();

    // Volume to 256 (200 %) and mute, on the engine and the control bar.
    for (int i = 0; i < 30; ++i) Key(Qt::Key_Up);
    EXPECT_EQ(Engine().Volume(), 256);
    EXPECT_EQ(Settings().nVolume, 256);
    EXPECT_EQ(frame->View().OSD().Text(), "Volume level: 200%");
    Key(Qt::Key_M);
    EXPECT_TRUE(Engine().Muted());
    auto* muteButton = qobject_cast<QAbstractButton*>(frame->ControlBar().Control(CObjectHolder::kMute));
    ASSERT_NE(muteButton, nullptr);
    EXPECT_TRUE(muteButton->isChecked());
    muteButton->click();  // the control bar's button is the same command
    EXPECT_FALSE(Engine().Muted());

    // Speed steps.
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(Engine().Speed(), 1.1f);
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(Engine().Speed(), 1.05f);
    Key(Qt::Key_Equal);
    EXPECT_FLOAT_EQ(Engine().Speed(), 1.0f);
    Action(kSpeedFirst + 3).trigger();
    EXPECT_FLOAT_EQ(Engine().Speed(), 2.0f);
    Action(kZoomFirst + 1).trigger();
    EXPECT_FLOAT_EQ(Engine().Options().zoom, 0.5f);

    // Stop closes the engine; Play opens the same media again with the window's speed and zoom.
    const QString path = frame->CurrentMedia();
    Key(Qt::Key_S);
    EXPECT_FALSE(frame->HasEngine());
    Key(Qt::Key_Space);
    ASSERT_TRUE(frame->HasEngine());
    EXPECT_EQ(frame->CurrentMedia(), path);
    EXPECT_FLOAT_EQ(Engine().Speed(), 2.0f);
    EXPECT_FLOAT_EQ(Engine().Options().zoom, 0.5f);
    EXPECT_EQ(Engine().Volume(), 256);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Playing(); }, 15000));
}

TEST_F(FrameCommands, KeysWorkInFullScreen)
{
    ASSERT_TRUE(OpenMulti());
    Key(Qt::Key_F);
    ASSERT_TRUE(frame->IsFullScreen()) << Action(kFullScreen).isEnabled() << " focus "
                                       << (QApplication::focusWidget()
                                               ? QApplication::focusWidget()->metaObject()->className()
                                               : "none");
    frame->View().setFocus();
    QTest::qWait(200);
    const double before = Position();
    Key(Qt::Key_Right);
    EXPECT_NEAR(Engine().PendingSeekTarget(), before + 2, 0.3);
    Key(Qt::Key_M);
    EXPECT_TRUE(Engine().Muted());
    Key(Qt::Key_Space);
    EXPECT_TRUE(State() & kStatePausedByUser);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(Menu().Action(kStop)->isEnabled());
}

TEST_F(FrameCommands, MenuItemsSwitchTracksAndChangeThePicture)
{
    ASSERT_TRUE(OpenMulti());
    Menu().RebuildDynamic();
    const int german = TrackOf(1, "German");
    ASSERT_GE(german, 0);
    TriggerTrack(german);
    EXPECT_EQ(Engine().CurrentTrack(MediaPlayer::kTrackAudio), german);

    Action(kDisableSubtitle).trigger();
    EXPECT_EQ(Engine().CurrentTrack(MediaPlayer::kTrackSubtitle), -1);
    Menu().RebuildDynamic();
    const int subtitle = TrackOf(3, "English");
    ASSERT_GE(subtitle, 0);
    TriggerTrack(subtitle);
    EXPECT_EQ(Engine().CurrentTrack(MediaPlayer::kTrackSubtitle), subtitle);
    Menu().RefreshAll();
    EXPECT_FALSE(Action(kDisableSubtitle).isChecked());

    // Geometry on screen, paused so every change is one redraw: the 4:3 picture fills the
    // view's height; 16:9 widens it, 50 % halves it, a quarter turn shows it 3:4.
    Key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([this] { return PictureWidth() > 0; }, 5000));
    const int normal = PictureWidth();
    Action(kAspectFirst + 4).trigger();
    EXPECT_EQ(Engine().Options().aspect_mode, 4);
    EXPECT_TRUE(WidthBecomes(normal, (16.0 / 9) / (4.0 / 3))) << PictureWidth() << " of " << normal;
    Action(kAspectFirst + 1).trigger();
    Action(kZoomFirst + 1).trigger();
    EXPECT_FLOAT_EQ(Engine().Options().zoom, 0.5f);
    EXPECT_TRUE(WidthBecomes(normal, 0.5)) << PictureWidth() << " of " << normal;
    Action(kZoomFirst + 2).trigger();
    Action(kFlipFirst + 2).trigger();  // "Horizontal 90"
    EXPECT_EQ(Engine().Options().flip, 2);
    EXPECT_EQ(Settings().Flip, 2);
    EXPECT_TRUE(WidthBecomes(normal, 0.75)) << PictureWidth() << " of " << normal;
    Action(kFlipFirst).trigger();
    EXPECT_TRUE(WidthBecomes(normal, 1.0)) << PictureWidth() << " of " << normal;

    // Recording is offered while media is open.
    Menu().RefreshAll();
    EXPECT_TRUE(Action(kRecord).isEnabled());
    EXPECT_TRUE(Action(kStop).isEnabled());

    // After-playback choice, shuffle key and repeat button reach the settings and the playlist.
    Action(kAfterPlaybackFirst + 3).trigger();
    EXPECT_EQ(Settings().AfterPlaybackAction, 3);
    EXPECT_TRUE(Action(kAfterPlaybackFirst + 3).isChecked());
    Key(Qt::Key_T);
    EXPECT_TRUE(frame->PlayList().Settings().shuffle);
    EXPECT_EQ(frame->View().OSD().Text(), "Shuffle on");
    auto* repeat = qobject_cast<QAbstractButton*>(frame->ControlBar().Control(CObjectHolder::kRepeat));
    ASSERT_NE(repeat, nullptr);
    repeat->click();
    EXPECT_EQ(Settings().Repeat, 2);
    EXPECT_EQ(frame->PlayList().Settings().repeat, 2);
    EXPECT_EQ(frame->View().OSD().Text(), "Repeat all");
}

// A-B loop, audio delay, deinterlacing, levelling and tone-mapping by key and menu: the engine
// follows, the OSD says it, the menu shows it, and the settings (and the file's audio delay) last
// across a restart.
TEST_F(FrameCommands, PlaybackFeaturesByKeyAndMenuAreKept)
{
    Settings().RememberLastSelTracks = 1;
    ASSERT_TRUE(OpenMulti());

    Key(Qt::Key_L);
    EXPECT_TRUE(Osd().startsWith("A-B loop: A set at 00:00:0")) << Osd().toStdString();
    const double start = Engine().AbLoopStart();
    ASSERT_FALSE(std::isnan(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Position() > start + 1.2; }, 5000));
    Key(Qt::Key_L);
    EXPECT_TRUE(Osd().startsWith("A-B loop: 00:00:0")) << Osd().toStdString();
    const double end = Engine().AbLoopEnd();
    ASSERT_FALSE(std::isnan(end));
    Menu().RefreshAll();
    EXPECT_TRUE(Action(kAbLoop).isChecked());
    double highest = 0;
    for (int i = 0; i < 25; ++i) {
        QTest::qWait(100);
        if (!std::isnan(Position())) highest = std::max(highest, Position());
    }
    EXPECT_LT(highest, end + 0.4) << "the loop holds the position between A and B";
    Key(Qt::Key_L);
    EXPECT_EQ(Osd(), "A-B loop off");
    Menu().RefreshAll();
    EXPECT_FALSE(Action(kAbLoop).isChecked());

    Key(Qt::Key_K);
    Key(Qt::Key_K);
    EXPECT_EQ(Engine().AudioDelay(), 200);
    EXPECT_EQ(Osd(), "Audio delay: 200 ms");
    Key(Qt::Key_J);
    EXPECT_EQ(Osd(), "Audio delay: 100 ms");

    Key(Qt::Key_D);
    EXPECT_EQ(Osd(), "Deinterlace: On");
    EXPECT_EQ(Engine().Deinterlace(), MediaPlayer::DeinterlaceMode::kOn);
    Menu().RefreshAll();
    EXPECT_TRUE(Action(kDeinterlaceFirst + 1).isChecked());
    Action(kNormalizeVolume).trigger();
    EXPECT_TRUE(Engine().NormalizeVolume());
    EXPECT_EQ(Osd(), "Normalize volume: on");
    Action(kToneMapHdr).trigger();
    EXPECT_FALSE(Engine().ToneMapping());
    Menu().RefreshAll();
    EXPECT_TRUE(Action(kNormalizeVolume).isChecked());
    EXPECT_FALSE(Action(kToneMapHdr).isChecked());
    QTest::qWait(300);  // the rebuilt graphs play on
    EXPECT_TRUE(Playing());

    Key(Qt::Key_S);  // stores the file's audio delay with its tracks
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Settings().DeinterlaceMode, 1);
    EXPECT_EQ(Settings().NormalizeVolume, 1);
    EXPECT_EQ(Settings().ToneMapHDR, 0);
    ASSERT_TRUE(OpenMulti());
    EXPECT_EQ(Engine().AudioDelay(), 100);
    EXPECT_EQ(Engine().Deinterlace(), MediaPlayer::DeinterlaceMode::kOn);
    EXPECT_TRUE(Engine().NormalizeVolume());
    EXPECT_FALSE(Engine().ToneMapping());
    EXPECT_TRUE(std::isnan(Engine().AbLoopStart())) << "the loop ends with the media";
}

// The Subtitle menu's secondary popup lists the text tracks; choosing one shows it, None hides it.
TEST_F(FrameCommands, SecondarySubtitleMenu)
{
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("two_subtitles.mkv")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Playing(); }, 15000));
    // The input's second subtitle stream (files found beside it may be listed too).
    int position = -1;
    for (int p = 0; p < Engine().Tracks().Size(); ++p) {
        MediaPlayer::CStreamList entry;
        if (Engine().Tracks().Get(p, &entry) && entry.file_path.empty() && entry.stream_index == 2) position = p;
    }
    ASSERT_GE(position, 0);
    auto item = [this](int id) -> QAction* {
        Menu().RebuildDynamic();
        Menu().RefreshAll();
        for (QAction* action : Menu().DynamicItems(CMainMenu::Dynamic::SecondarySubtitles))
            if (action->data().toInt() == id) return action;
        return nullptr;
    };
    ASSERT_NE(item(kSecondarySubtitleBase + position), nullptr);
    ASSERT_NE(item(kSecondarySubtitleBase + position - 1), nullptr) << "the first stream is listed too";
    frame->View().OSD().Enable(false);  // the file name it shows would sit where the secondary goes
    frame->View().OSD().Hide();
    ASSERT_TRUE(QTest::qWaitFor([this] { return BrightPixels(false) > 50; }, 5000)) << "the primary at the bottom";
    EXPECT_TRUE(QTest::qWaitFor([this] { return BrightPixels(true) == 0; }, 3000)) << "nothing at the top yet";
    item(kSecondarySubtitleBase + position)->trigger();
    EXPECT_EQ(Engine().SecondarySubtitle(), position);
    EXPECT_TRUE(QTest::qWaitFor([this] { return BrightPixels(true) > 50; }, 5000)) << "the secondary at the top";
    EXPECT_GT(BrightPixels(false), 50);
    EXPECT_TRUE(item(kSecondarySubtitleBase + position)->isChecked());
    EXPECT_FALSE(Action(kSecondarySubtitleNone).isChecked());

    // Kept with the file's tracks: it comes back when the file opens again.
    Settings().RememberLastSelTracks = 1;
    frame->CloseMedia(false);
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("two_subtitles.mkv")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Playing(); }, 15000));
    EXPECT_EQ(Engine().SecondarySubtitle(), position);
    Action(kSecondarySubtitleNone).trigger();
    EXPECT_EQ(Engine().SecondarySubtitle(), -1);
}

TEST_F(FrameCommands, MediaInformationNamesTheHdrTransfer)
{
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("hdr_pq.mkv")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Playing(); }, 15000));
    const MediaInfo info = CollectMediaInfo(Engine());
    ASSERT_FALSE(info.tracks.empty());
    EXPECT_EQ(info.tracks[0].dynamicRange, "HDR (PQ)");
}

}  // namespace
