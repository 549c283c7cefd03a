// SPDX-License-Identifier: GPL-3.0-or-later
// The main window playing real media. Runs for real only on an X display
// (tests/e2e/main_frame.sh starts it under Xvfb); under the offscreen platform it skips.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

extern "C" {
#include <libavutil/error.h>
}

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/pelmora_app.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/power_actions.h"
#include "app/view/slider_ctrl_ex.h"
#include "app/dialogs/subtitle_dl_dlg.h"
#include "engine/pelmora.h"
#include "net/http_client.h"
#include "platform/profile_store.h"
#include "subtitles/fake_service.h"
#include "subtitles/subtitle_manager.h"
#include "platform/isolated_home.h"
#include "platform/power_session.h"
#include "platform/window_message.h"
#include "playlist/play_list.h"
#include "support/http_test_server.h"
#include "support/app_test_doubles.h"
#include "support/main_window_fixture.h"
#include "support/test_support.h"

namespace {

using pelmora_test::QuietApp;

using MediaPlayer::kStatePausedByUser;
using MediaPlayer::kStatePlaying;

// Environment variable that marks the child process of the resume test; its presence switches that
// test to its first phase and keeps SetUp from making a fresh isolated home.
const char* const kResumePhase = "PELMORA_RESUME_PHASE";

// Records the power requests instead of sending them to the desktop.
class RecordingPower : public IPowerActions {
public:
    QStringList calls;
    bool InhibitIdle(const QString&) override { return Record("inhibit"); }
    bool UninhibitIdle() override { return Record("uninhibit"); }
    bool MonitorOff() override { return Record("monitor off"); }
    bool Suspend() override { return Record("suspend"); }
    bool Hibernate() override { return Record("hibernate"); }
    bool PowerOff() override { return Record("power off"); }
    bool LogOff() override { return Record("log off"); }
    bool Lock() override { return Record("lock"); }

private:
    bool Record(const char* call)
    {
        calls << call;
        return true;
    }
};

// Names of the process's threads.
std::string Threads()
{
    std::string names;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            // A thread that exits between readdir and fopen leaves comm null, so name stays empty
            // and adds nothing, not even a newline; the 64-byte buffer is larger than the kernel's
            // thread name limit.
            FILE* comm = fopen((std::string("/proc/self/task/") + entry->d_name + "/comm").c_str(), "r");
            char name[64] = {};
            if (comm) {
                if (!fgets(name, sizeof name, comm)) name[0] = 0;
                fclose(comm);
            }
            names += name;
        }
        closedir(dir);
    }
    return names;
}

// Counts newlines rather than directory entries, so threads whose name could not be read are not
// counted.
int ThreadCount()
{
    const std::string names = Threads();
    return static_cast<int>(std::count(names.begin(), names.end(), '\n'));
}

// Fixture whose frame sends its power requests to the recording double and gives helpers that read
// engine state as zero or NaN when no engine exists.
class MainFrame : public pelmora_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        // The resume check's first process shares its parent's home.
        if (!getenv(kResumePhase)) m_home = std::make_unique<pelmora_test::IsolatedHome>();
        MainWindowFixture::SetUp();
    }

    CProfileStore& Profile() { return *m_app->Profile(); }
    // Zero without an engine, so every flag test reads false after a close or a failed open.
    int State() const { return frame->Engine() ? frame->Engine()->State() : 0; }
    // A media still being opened can already report the playing flag; requiring IsOpeningMedia to
    // be false makes Open wait for playback that has really started.
    bool Playing() const { return frame->Engine() && (State() & kStatePlaying) && frame->IsOpeningMedia() == false; }
    // NaN without an engine makes every comparison in a wait false, so a position wait never
    // passes during the gap between engines.
    double Position() const { return frame->Engine() ? frame->Engine()->Position() : NAN; }

    bool Open(const std::string& path)
    {
        // The -1 and 0 arguments are passed the same way by every open in this file; success means
        // Playing held within 15 s, not only that the call returned.
        frame->OpenMedia(QString::fromStdString(path), -1, -1, -1, 0, -1);
        return QTest::qWaitFor([this] { return Playing(); }, 15000);
    }
    // Waits until playback passed `seconds` (the clock runs after the first picture).
    bool ReachPosition(double seconds)
    {
        return QTest::qWaitFor([&] { return Position() >= seconds; }, 15000);
    }
    // The control with this id is taken to be a QLabel; a control of another type here would be
    // undefined behaviour.
    QString LabelText(int id) { return static_cast<QLabel*>(frame->ControlBar().Control(id))->text(); }

    // The fixture's frame takes its power actions from this override, so the inhibit, uninhibit
    // and suspend calls land in power.calls.
    IPowerActions& Power() override { return power; }
    RecordingPower power;

private:
    std::unique_ptr<pelmora_test::IsolatedHome> m_home;
};

// Guards the seek bar formula against clips shorter than a second (0 whole seconds of duration).
TEST(MainFrameSeekBar, PositionFollowsTheDurationInMicroseconds)
{
    // Each case gives a position in seconds, a duration in microseconds, and the expected value on
    // the bar, whose full scale is 32767.
    const struct {
        double seconds;
        std::int64_t durationUs;
        int expected;
    } cases[] = {
        {0.3, 600000, 16383}, {0.6, 600000, 32767}, {0.7, 600000, 32767}, {8.0, 16000000, 16383},
        {-1.0, 16000000, 0},  {1.0, 0, -1},         {1.0, INT64_MIN, -1}, {NAN, 600000, -1},
    };
    // Worked cases: 0.3 s of 0.6 s is half, 32767 / 2 = 16383.5, shown as 16383; 0.7 s past the
    // end is held at 32767; -1 s is held at 0; a duration of zero or INT64_MIN, or a NaN position,
    // gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::SeekBarPosition(c.seconds, c.durationUs), c.expected) << c.seconds << " " << c.durationUs;
}

// A list whose entries all fail is tried once round, not forever (repeat all on).
TEST_F(MainFrame, AListOfFailingEntriesStopsAfterOneRound)
{
    // With repeat all on, the two broken entries could be retried without end; the second wait
    // must time out for the test to pass.
    Settings().Repeat = 2;
    frame->PlayList().AddFiles({pelmora_test::Fixture("random.bin"), pelmora_test::Fixture("truncated.mp4")});
    frame->PlayList().PlayItemAt(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frame->HasEngine(); }, 15000));
    // After the engine goes, 1.5 s with no new engine shows the list stopped after one round.
    EXPECT_FALSE(QTest::qWaitFor([this] { return frame->HasEngine(); }, 1500)) << "the list cycles on";
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(MainFrame, PlaysWithSeekBarVolumeSliderPauseAndTheirOsdTexts)
{
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    EXPECT_EQ(frame->windowTitle(), "long.mp4 - Pelmora");
    EXPECT_EQ(frame->View().OSD().Text(), "long.mp4");
    EXPECT_TRUE(frame->ControlBar().SeekBar().isEnabled());
    // The label shows whole seconds of the 16 s clip, as hh:mm:ss.
    EXPECT_EQ(LabelText(CObjectHolder::kTotal), "00:00:16");
    EXPECT_EQ(frame->MediaInfoPane().text(), "160 x 120 [10.000]");
    // Starting playback must ask the desktop to inhibit idle.
    EXPECT_TRUE(power.calls.contains("inhibit"));
    ASSERT_TRUE(ReachPosition(1.2));
    EXPECT_EQ(LabelText(CObjectHolder::kElapsed), "00:00:01") << "the elapsed label follows playback";

    // 1029: 10/16 of the bar is 10 s.
    SendWindowMessage(frame, WindowMessages::kPositionChanged, 0, 32767 * 10 / 16);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Position() >= 9.5 && Position() < 12; }, 10000)) << Position();
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame->View().OSD().Text() == "Seek to: 00:00:09"; }, 5000))
        << frame->View().OSD().Text().toStdString();

    // 1028: the slider's volume reaches the engine and the settings.
    SendWindowMessage(frame, WindowMessages::kVolumeChanged, 0, 64);
    EXPECT_EQ(frame->Engine()->Volume(), 64);
    EXPECT_EQ(Settings().nVolume, 64);
    // A level of 64 is expected to show as half of full scale.
    EXPECT_EQ(frame->View().OSD().Text(), "Volume level: 50%");

    // The same command is sent twice; the test expects the first to set the user pause and the
    // second to clear it.
    frame->OnCommand(32860);
    EXPECT_TRUE(State() & kStatePausedByUser);
    const double paused = Position();
    QTest::qWait(400);
    // A 400 ms wait with the position moving less than 50 ms shows the clock is held while paused.
    EXPECT_NEAR(Position(), paused, 0.05) << "paused playback stands still";
    frame->OnCommand(32860);
    EXPECT_FALSE(State() & kStatePausedByUser);
    // Playback must go past the paused position by 0.3 s, showing the clock runs again after
    // resuming.
    EXPECT_TRUE(ReachPosition(paused + 0.3));
}

TEST_F(MainFrame, FullScreenHidesTheBarsFillsTheScreenAndReturns)
{
    // Before any media is open the toggle has to leave the window as it is.
    frame->ToggleFullScreen();
    EXPECT_FALSE(frame->IsFullScreen()) << "full screen needs a media";
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    const QRect normal = frame->geometry();
    frame->ToggleFullScreen();
    ASSERT_TRUE(frame->IsFullScreen());
    // The bars hide after the switch, so the checks run after a short wait.
    QTest::qWait(300);
    EXPECT_FALSE(frame->ControlBar().isVisible());
    EXPECT_FALSE(frame->menuBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    const QRect screen = frame->screen()->geometry();
    // The view is compared with the whole screen the window is on, not only with the window, so
    // any space left for the bars would fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->View().size() == screen.size(); }, 5000))
        << frame->View().width() << "x" << frame->View().height();
    EXPECT_TRUE(Playing());

    frame->ToggleFullScreen();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(frame->ControlBar().isVisible());
    EXPECT_TRUE(frame->menuBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    // Leaving full screen must give back the size taken before entering it; the bars are shown
    // again at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->geometry().size() == normal.size(); }, 5000));
}

TEST_F(MainFrame, AFileDroppedOnTheViewOpens)
{
    const QString path = QString::fromStdString(pelmora_test::Fixture("bars.mp4"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers a drop only to a widget that accepted the drag enter, so the enter event is sent
    // and checked first.
    QCoreApplication::sendEvent(&frame->View(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame->View(), &drop);
    // The opened media must be the dropped path and must reach real playback.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->CurrentMedia() == path && Playing(); }, 15000));
}

// Closed at 12 s in one process, the file opens at 12 s in the next; the chosen audio track of
// a file with two comes back too.
TEST_F(MainFrame, ResumePositionAndTracksComeBackInANewProcess)
{
    // Both settings must be on in the child for it to store position and tracks, and in the parent
    // for it to apply them.
    Settings().ContinuePlayback = 1;
    Settings().RememberLastSelTracks = 1;
    const std::string longClip = pelmora_test::Fixture("long.mp4");
    const std::string multi = pelmora_test::Fixture("multi.mkv");
    // Gives the language of the current audio track, or an empty string if none is chosen or the
    // track list has no entry at that index.
    auto audioLanguage = [this] {
        MediaPlayer::CStreamList entry;
        const int position = frame->Engine()->CurrentTrack(MediaPlayer::kTrackAudio);
        return position >= 0 && frame->Engine()->Tracks().Get(position, &entry) ? entry.language : std::string();
    };
    // Child phase: plays the long clip to 12 s, then picks an audio track of the two-track file
    // whose language differs from the current one; leaving the test closes the window, which
    // stores the resume data.
    if (getenv(kResumePhase)) {
        ASSERT_TRUE(Open(longClip));
        frame->Engine()->SeekTo(12000000);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Position() >= 12.0 && Position() < 13.0; }, 10000));
        ASSERT_TRUE(Open(multi));
        const auto tracks = frame->Engine()->Tracks().Snapshot();
        int other = -1;
        for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
            // The loop keeps the last audio track with another language, so other is -1 only if no
            // such track exists.
            if (tracks[i].media_type == MediaPlayer::kTrackAudio && tracks[i].language != audioLanguage()) other = i;
        }
        ASSERT_GE(other, 0);
        ASSERT_TRUE(frame->Engine()->SwitchTrack(MediaPlayer::kTrackAudio, other));
        ASSERT_TRUE(QTest::qWaitFor([&] { return audioLanguage() == tracks[other].language; }, 5000));
        printf("chosen audio: %s\n", audioLanguage().c_str());
        return;  // the exit stores the resume data
    }
    // Parent phase: reruns this same test binary filtered to this test with the phase variable
    // set, and waits up to 60 s for it to finish with success before checking.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kResumePhase, "1");
    first.setProcessEnvironment(env);
    // Forwarded channels let the child's output, including the chosen audio line, appear in the
    // parent's log.
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MainFrame.ResumePositionAndTracksComeBackInANewProcess"});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0);

    ASSERT_TRUE(Open(longClip));
    // The position is NaN until an engine exists, so the check waits for a number before
    // comparing.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !std::isnan(Position()); }, 5000));
    // The allowed 0.8 s covers the start landing on a frame near 12 s rather than exactly on it.
    EXPECT_NEAR(Position(), 12.0, 0.8);
    ASSERT_TRUE(Open(multi));
    std::string expected;
    // The expected language is the last audio track that is not English, the same rule the child
    // used to choose away from English.
    for (const auto& entry : frame->Engine()->Tracks().Snapshot()) {
        if (entry.media_type == MediaPlayer::kTrackAudio && entry.language != "eng") expected = entry.language;
    }
    EXPECT_EQ(audioLanguage(), expected);
    EXPECT_NE(audioLanguage(), "eng");
}

// The playlist goes on at the end of an entry; after its last one the after-playback action runs.
// The clip is shorter than a second: the seek bar's position must stay in range (no division by
// its duration in whole seconds, which is 0).
TEST_F(MainFrame, EndOfFilePlaysTheNextEntryThenRunsTheAfterPlaybackAction)
{
    // The value 3 is taken by the file's own note to mean stand by, which reaches the power layer
    // as a suspend request.
    Settings().AfterPlaybackAction = 3;  // "Stand by"
    const std::string clip = pelmora_test::Fixture("short.mp4");
    frame->PlayList().AddFiles({clip, pelmora_test::Fixture("bars.mp4")});
    ASSERT_EQ(frame->PlayList().DisplayedCount(), 2);
    frame->PlayList().PlayItemAt(0);
    // Records the highest bar value seen while the short clip plays; a value above 32767 would
    // mean the position was scaled by a duration of 0 whole seconds.
    int highest = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            highest = std::max(highest, frame->ControlBar().SeekBar().value());
            return frame->PlayList().CurrentIndex() == 1 && Playing();
        },
        15000));
    EXPECT_LE(highest, 32767);
    // No suspend may be asked while the second entry is still playing; only the end of the list
    // triggers it.
    EXPECT_TRUE(power.calls.filter("suspend").isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return power.calls.contains("suspend"); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 5000)) << "stand by closes the window";
    // Playback ending must also lift the idle inhibit taken when it started.
    EXPECT_TRUE(power.calls.contains("uninhibit"));
}

// A broken file or an unreachable stream shows why on the OSD; it is not an end of playback
// (no after-playback action), and the window goes on playing the next media.
TEST_F(MainFrame, BrokenInputsShowTheMessageAndTheWindowStaysUsable)
{
    // The value 8 is taken to mean exit; a failed open counted as an end of playback would close
    // the window, which the loop checks against.
    Settings().AfterPlaybackAction = 8;  // "Exit"
    QTcpServer server;
    // Listening on port 0 and then closing gives a local port nobody holds, so a connection to it
    // is refused at once.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort());
    server.close();
    for (const QString& input : {QString::fromStdString(pelmora_test::Fixture("truncated.mp4")),
                                 QString::fromStdString(pelmora_test::Fixture("random.bin")), closed}) {
        SCOPED_TRACE(input.toStdString());
        frame->OpenMedia(input, -1, -1, -1, 0, -1);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !frame->HasEngine(); }, 20000));
        EXPECT_TRUE(frame->View().OSD().Text().startsWith("Cannot play ")) << frame->View().OSD().Text().toStdString();
        // The short wait gives a wrongly queued end action time to close the window before
        // visibility is checked.
        QTest::qWait(100);
        EXPECT_TRUE(frame->isVisible());
    }
    EXPECT_TRUE(power.calls.filter("suspend").isEmpty());
    // A good file must still play after the three failures.
    EXPECT_TRUE(Open(pelmora_test::Fixture("small.mp4")));
}

// Regression: a refused address read "Invalid data found when processing input", the play button
// claimed to play while connecting, and each retry added the address to the playlist again.
TEST_F(MainFrame, AnUnreachableAddressSaysWhyAndIsListedOnce)
{
    // With this setting on, each URL open adds its address to the list; the test checks that a
    // second open of the same address does not add it again.
    Settings().URLAddtoPlaylist = 1;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort());
    server.close();
    for (int attempt = 0; attempt < 2; ++attempt) {
        frame->OpenUrl(closed);
        // The engine may already be gone when OpenUrl returns, so the play button is checked only
        // while it is still connecting.
        if (frame->HasEngine()) {
            EXPECT_EQ(frame->ControlBar().ShownState(CommandId::kPlayPause), 0) << "connecting is no playing";
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !frame->HasEngine(); }, 20000));
        EXPECT_TRUE(frame->View().OSD().Text().endsWith(": Connection refused"))
            << frame->View().OSD().Text().toStdString();
    }
    // Two attempts at the same address must leave one entry.
    EXPECT_EQ(frame->PlayList().DisplayedCount(), 1);
}

// An end message of an engine already replaced must not close the new one as ended.
TEST_F(MainFrame, EndMessageOfAReplacedEngineIsDropped)
{
    ASSERT_TRUE(Open(pelmora_test::Fixture("small.mp4")));
    // The serial names the engine of the first file; the end message below carries it as its first
    // argument after the second open has replaced that engine.
    const std::uintptr_t old = frame->EngineSerial();
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    // A shared int holding AVERROR_EOF rides as the message payload, the same form an end of file
    // would take.
    PostWindowMessage(frame, WindowMessages::kPlaybackEnded, old, 1, std::make_shared<int>(AVERROR_EOF));
    QTest::qWait(300);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(frame->CurrentMedia(), QString::fromStdString(pelmora_test::Fixture("long.mp4")));
}

TEST_F(MainFrame, FiftyOpensInARowLeaveNoEngineBehind)
{
    const std::string clips[] = {pelmora_test::Fixture("small.mp4"), pelmora_test::Fixture("bars.mp4"),
                                 pelmora_test::Fixture("random.bin")};
    // The libraries' own threads (GL rasteriser, shader cache) start with the first picture.
    ASSERT_TRUE(Open(clips[0]));
    frame->CloseMedia(false);
    const int before = ThreadCount();
    for (int i = 0; i < 50; ++i) {
        // Cycling three inputs, including a broken one, replaces engines while they are still
        // opening; the short waits let some get further than others.
        frame->OpenMedia(QString::fromStdString(clips[i % 3]), -1, -1, -1, 0, -1);
        QTest::qWait(i % 7 == 0 ? 30 : 1);
    }
    ASSERT_TRUE(Open(clips[0]));
    frame->CloseMedia(false);
    EXPECT_FALSE(frame->HasEngine());
    // Threads wind down asynchronously, so the count is allowed 5 s to fall back to the baseline,
    // and the thread names are printed on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThreadCount() <= before; }, 5000))
        << ThreadCount() << " threads, " << before << " before:\n"
        << Threads();
}

// Locking or suspending pauses only what plays, and unlocking resumes only what they paused.
TEST_F(MainFrame, SuspendAndLockPauseOnlyPlayingMedia)
{
    // Signals are emitted by hand on a local session object, and the frame is detached from it
    // before the object goes out of scope.
    CPowerSession session;
    frame->SetPowerSession(&session);
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    frame->OnCommand(32860);
    ASSERT_TRUE(State() & kStatePausedByUser);
    emit session.SessionLocked();
    // A user pause must survive lock and unlock, since unlock resumes only what the lock paused.
    EXPECT_TRUE(State() & kStatePausedByUser) << "locking while paused must not start playback";
    emit session.SessionUnlocked();
    EXPECT_TRUE(State() & kStatePausedByUser);

    frame->OnCommand(32860);
    ASSERT_FALSE(State() & kStatePausedByUser);
    emit session.Suspending();
    // Suspend on playing media sets the same pause flag as the user does, and resume clears it.
    EXPECT_TRUE(State() & kStatePausedByUser);
    emit session.Resumed();
    EXPECT_FALSE(State() & kStatePausedByUser);

    frame->CloseMedia(false);
    emit session.SessionLocked();
    emit session.SessionUnlocked();
    // With no media open, unlocking must not start an engine.
    EXPECT_FALSE(frame->HasEngine()) << "unlocking after a stop opens nothing";
    frame->SetPowerSession(nullptr);
}

TEST_F(MainFrame, MinimisePausesAndRestoreResumes)
{
    // With this setting on, minimising the window pauses playback and restoring resumes it, as the
    // waits expect.
    Settings().PlayBack = 1;
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    frame->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return (State() & kStatePausedByUser) != 0; }, 5000));
    frame->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([this] { return (State() & kStatePausedByUser) == 0; }, 5000));
}

// A stream played from the playlist names its entry: the media title and the duration replace the
// entry's; without a title only the duration does.
TEST_F(MainFrame, PlayingStreamUpdatesItsPlaylistEntry)
{
    struct Case {
        const char* file;
        const char* title;  // null: the entry keeps its address
    } const cases[] = {{"stream_titled.mp4", "Evening News"}, {"stream_untitled.mp4", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(pelmora_test::Fixture(c.file), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        // The server answers every request with the whole file and code 200, so the player reads
        // it as a stream over HTTP.
        pelmora_test::HttpTestServer server(
            [&](const pelmora_test::HttpTestRequest&, pelmora_test::HttpTestConnection& connection) {
                connection.Respond(200, bytes, {"Content-Type: video/mp4"});
            });
        const std::string url = server.Url(std::string("/") + c.file);
        CPlayList& list = frame->PlayList();
        list.ClearAll();
        ASSERT_TRUE(list.AddUrl(url));
        list.PlayItemAt(0);
        // Both conditions are needed: the entry gets its duration from the playing media, shortly
        // after playback starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Playing() && list.ItemAt(0).Duration() > 0; }, 15000));
        const CPlayListItem item = list.ItemAt(0);
        EXPECT_EQ(item.Title(), c.title ? c.title : url);
        // Duration is in microseconds; the fixture lasts about 3 s.
        EXPECT_NEAR(item.Duration() / 1e6, 3.0, 0.2);
        if (c.title) {
            EXPECT_TRUE(frame->windowTitle().startsWith(c.title)) << frame->windowTitle().toStdString();
        }
        frame->CloseMedia(false);
    }
}

}  // namespace

// Guards against the reports of a closed media's search passing the window's filter: they listed
// the old rows and marked results as received, so the next media's window did not search.
TEST_F(MainFrame, ReportsOfTheClosedMediasSearchStayOutOfTheNextOnesWindow)
{
    // The fake service stalls its replies, which gives time to close the media before the search
    // result is reported.
    pelmora_test::FakeSubtitleService service({"--mode", "xmlrpc", "--languages", "en", "--stall", "1"});
    // The connectivity probe is forced true for this test and reset at its end, so the search runs
    // without a network.
    SetInternetConnectivityProbe([] { return true; });
    Profile().WriteProfileString("ServiceUrls", "OpenSubtitles", QString::fromStdString(service.Url("/xml-rpc")));
    Settings().AutoSearchandDownloadSubs = 0;
    Settings().SubsSubtitleProviders =
        "<|OpenSubtitles|||1|0|><|OpenSubtitles.com|||0|0|><|SubDB|||0|0|><|podnapisi|||0|0|><|turkcealtyazi|||0|0|>";
    // Counts each occurrence of the search call name in the service's log, stepping one character
    // past each match, so each search the service received adds one.
    const auto searches = [&] {
        const std::string log = service.Log();
        int n = 0;
        for (std::size_t at = log.find("SearchSubtitles"); at != std::string::npos;
             at = log.find("SearchSubtitles", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    frame->StartOnlineSubtitleSearch(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() == 1; }, 15000));
    // The answer comes while the window is busy: its report waits behind the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    frame->CloseMedia();
    QTest::qWait(1000);
    SubtitleDlDlg& window = *frame->OnlineSubtitlesWindow();
    // The report of the closed media's search must be dropped, leaving the result list empty.
    EXPECT_EQ(window.List().topLevelItemCount(), 0) << "the closed media's results were listed";

    ASSERT_TRUE(Open(pelmora_test::Fixture("still_long.mp4")));
    frame->ShowOnlineSubtitles();
    // A second search proves the stale report did not mark results as received for the new media.
    EXPECT_TRUE(QTest::qWaitFor([&] { return searches() == 2; }, 15000)) << "the window did not search";
    frame->CloseMedia();
    SetInternetConnectivityProbe(nullptr);
}

// Guards against reading a video-site playlist on the interface thread (up to 30 s, no way out):
// the call returns at once with "Reading playlist…" shown, the entries come when the resolver
// answers, and Cancel ends the reading with nothing added.
TEST_F(MainFrame, AVideoSitePlaylistIsReadBesideTheWindow)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string go = dir + "/go";
    // The stub resolver waits until the go file exists, then prints two entries as JSON, so the
    // test decides when the reading ends.
    std::ofstream(dir + "/yt-dlp") << "#!/bin/sh\nwhile [ ! -e '" << go << "' ]; do sleep 0.02; done\n"
                                   << R"(echo '{"entries":[{"id":"v1","title":"One"},{"id":"v2","title":"Two"}]}')"
                                   << "\n";
    std::filesystem::permissions(dir + "/yt-dlp", std::filesystem::perms::owner_all);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // Putting the temporary folder first on PATH makes the frame run the stub rather than any
    // installed resolver; the old PATH is put back at the end.
    setenv("PATH", (dir + ":" + path).c_str(), 1);
    const QString url = "https://www.youtube.com/playlist?list=PL1";
    const int before = frame->PlayList().DisplayedCount();

    // The call must return at once with the progress window up and no entries added yet, since the
    // stub is still waiting.
    EXPECT_TRUE(frame->ExpandVideoSitePlaylist(url));
    ASSERT_NE(frame->PlaylistReadingWindow(), nullptr);
    EXPECT_TRUE(frame->PlaylistReadingWindow()->isVisible());
    EXPECT_EQ(frame->PlaylistReadingWindow()->labelText(), "Reading playlist…");
    EXPECT_EQ(frame->PlayList().DisplayedCount(), before);
    // Creating the go file lets the stub answer; its two entries are added and the progress window
    // goes away.
    std::ofstream(go) << "";
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->PlayList().DisplayedCount() == before + 2; }, 10000));
    EXPECT_EQ(frame->PlaylistReadingWindow(), nullptr);

    // With go removed, the second reading blocks again, so Cancel hits it mid-read.
    std::filesystem::remove(go);
    ASSERT_TRUE(frame->ExpandVideoSitePlaylist(url));
    ASSERT_NE(frame->PlaylistReadingWindow(), nullptr);
    QPushButton* cancel = frame->PlaylistReadingWindow()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(frame->PlaylistReadingWindow(), nullptr);
    // The stub is let through after the cancel; the 500 ms wait gives any late answer time to
    // arrive, and the count must still be two more than at the start.
    std::ofstream(go) << "";
    QTest::qWait(500);
    EXPECT_EQ(frame->PlayList().DisplayedCount(), before + 2) << "a cancelled reading added entries";
    setenv("PATH", path.c_str(), 1);
    std::filesystem::remove_all(dir);
}
