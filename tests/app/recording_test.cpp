// SPDX-License-Identifier: GPL-3.0-or-later
// Recording and snapshots from the main window: Ctrl+R into the Videos folder, the record button,
// Ctrl+H and Ctrl+G images, numbered names and the wallpaper command. Runs for real only on an
// X display (tests/e2e/recording.sh starts it under Xvfb).
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

extern "C" {
#include <libavformat/avformat.h>
}

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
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
#include "platform/known_folders.h"
#include "support/app_test_doubles.h"
#include "support/main_window_fixture.h"
#include "support/test_support.h"

namespace {

using pelmora_test::QuietApp;

using namespace CommandId;
namespace fs = std::filesystem;

// Result of ProbeFile. ok stays false when the file cannot be opened or its stream info cannot be
// read. codecs lists each stream's codec in stream order. videoExtradata keeps the raw extradata
// bytes of the last video stream, so two files can be compared for an identical decoder setup.
struct Probe {
    bool ok = false;
    double seconds = 0;
    std::vector<AVCodecID> codecs;
    std::string videoExtradata;
};

Probe ProbeFile(const std::string& path)
{
    Probe probe;
    AVFormatContext* c = nullptr;
    if (avformat_open_input(&c, path.c_str(), nullptr, nullptr) < 0) return probe;
    if (avformat_find_stream_info(c, nullptr) >= 0) {
        probe.ok = true;
        // Duration is in microseconds (AV_TIME_BASE), so 4200000 becomes 4.2 seconds.
        probe.seconds = c->duration / 1e6;
        for (unsigned i = 0; i < c->nb_streams; ++i) {
            const AVCodecParameters* par = c->streams[i]->codecpar;
            probe.codecs.push_back(par->codec_id);
            // Only video streams set the extradata; with several video streams the bytes of the
            // last one remain.
            if (par->codec_type == AVMEDIA_TYPE_VIDEO)
                probe.videoExtradata.assign(reinterpret_cast<const char*>(par->extradata), par->extradata_size);
        }
    }
    // Reached only after a successful open; a failed open returns the default Probe without a
    // context to close.
    avformat_close_input(&c);
    return probe;
}

// Returns the full paths in the folder, sorted, so tests can index them in a fixed order. A folder
// that does not exist gives an empty list; directory_iterator would throw instead.
std::vector<std::string> FilesIn(const QString& folder)
{
    std::vector<std::string> files;
    if (!fs::is_directory(folder.toStdString())) return files;
    for (const auto& e : fs::directory_iterator(folder.toStdString())) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class Recording : public pelmora_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Returns before touching Settings() when the base fixture failed to come up.
        if (HasFatalFailure()) return;
        Settings().Repeat = 1;
    }
    // Dereferences the menu's result directly, so the id must have an action in the menu.
    QAction& Action(int id) { return *frame->Commands().Menu().Action(id); }
    // qobject_cast gives null for a control that is not a QAbstractButton; callers rely on the
    // record control being one.
    QAbstractButton& RecordButton()
    {
        return *qobject_cast<QAbstractButton*>(frame->ControlBar().Control(CObjectHolder::kRecord));
    }
    // The engine null check comes first, so the state and position tests never reach a missing
    // engine. A stream that is still opening does not count as playing.
    bool Playing() const
    {
        return frame->Engine() && (frame->Engine()->State() & MediaPlayer::kStatePlaying) && !frame->IsOpeningMedia();
    }
    // Opens the fixture and waits up to 15 s until the engine plays past the given position, so
    // later key presses meet a running stream. It then gives the view focus and refreshes the
    // menu, so each action's enabled state matches the opened media. Last, it waits until the
    // window is active, because window shortcuts such as Ctrl+R only fire in the active window.
    bool Open(const std::string& fixture, double seconds)
    {
        frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture(fixture)), -1, -1, -1, 0, -1);
        if (!QTest::qWaitFor([&] { return Playing() && frame->Engine()->Position() >= seconds; }, 15000)) return false;
        frame->activateWindow();
        frame->View().setFocus();
        frame->Commands().Menu().RefreshAll();
        return QTest::qWaitForWindowActive(frame);
    }
    // Keys go to the view, the widget that Open gave focus to.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&frame->View(), key, modifiers);
    }

    pelmora_test::IsolatedHome home;

private:
};

TEST_F(Recording, CtrlRRecordsFourSecondsIntoTheVideosFolder)
{
    EXPECT_FALSE(RecordButton().isEnabled());
    ASSERT_TRUE(Open("rec/clip.mp4", 0.3));
    EXPECT_TRUE(Action(kRecord).isEnabled());
    // The menu action is enabled right after the RefreshAll in Open, but the control bar button
    // may follow later, hence the wait of up to 2 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RecordButton().isEnabled(); }, 2000));
    EXPECT_FALSE(RecordButton().isChecked());

    // The first Ctrl+R must start recording at once, with no wait, and check the button; the
    // second one below stops it.
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(frame->Engine()->IsRecording());
    EXPECT_TRUE(RecordButton().isChecked());
    // About four seconds of playback go into the file; the probe below accepts 3 to 5 s to absorb
    // timing slack.
    QTest::qWait(4000);
    Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(frame->Engine()->IsRecording());
    EXPECT_FALSE(RecordButton().isChecked());
    // Stopping the recording leaves playback running.
    EXPECT_TRUE(Playing());

    // The Videos folder must hold exactly this one file.
    const auto files = FilesIn(KnownFolders::VideosFolder());
    ASSERT_EQ(files.size(), 1u) << KnownFolders::VideosFolder().toStdString();
    // The name is plm_Clip_, then a four-digit group and five dash-separated two-digit groups,
    // with .mp4 at the end of the path.
    EXPECT_TRUE(std::regex_search(files[0], std::regex(R"(/plm_Clip_\d{4}(-\d\d){5}\.mp4$)"))) << files[0];
    const Probe recorded = ProbeFile(files[0]);
    const Probe source = ProbeFile(pelmora_test::Fixture("rec/clip.mp4"));
    ASSERT_TRUE(recorded.ok);
    // The same codecs in the same stream order as the source.
    EXPECT_EQ(recorded.codecs, source.codecs);
    EXPECT_EQ(recorded.videoExtradata, source.videoExtradata);  // copied, not encoded again
    EXPECT_GE(recorded.seconds, 3.0);
    EXPECT_LE(recorded.seconds, 5.0);

    // The pelmora-play tool must play the recording with --no-display and exit with 0 within 30 s;
    // its stderr is printed on failure.
    QProcess play;
    play.start(QString::fromStdString(pelmora_test::BinaryPath("tools/pelmora-play")),
               {QStringLiteral("--no-display"), QString::fromStdString(files[0])});
    ASSERT_TRUE(play.waitForFinished(30000));
    EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
}

TEST_F(Recording, ClosingTheMediaEndsTheRecordingWithAPlayableFile)
{
    ASSERT_TRUE(Open("rec/clip.mp4", 0.3));
    Action(kRecord).trigger();
    ASSERT_TRUE(frame->Engine()->IsRecording());
    QTest::qWait(1500);
    // Closing the media while recording must finish the file, so it probes as valid and lasts more
    // than 0.8 of the 1.5 s waited.
    frame->CloseMedia(false);
    // With no media the record button is disabled and no longer checked.
    EXPECT_FALSE(RecordButton().isEnabled());
    EXPECT_FALSE(RecordButton().isChecked());
    const auto files = FilesIn(KnownFolders::VideosFolder());
    ASSERT_EQ(files.size(), 1u);
    const Probe recorded = ProbeFile(files[0]);
    ASSERT_TRUE(recorded.ok);
    EXPECT_GT(recorded.seconds, 0.8);
}

// Position of an embedded subtitle stream in the engine's track list.
int SubtitlePosition(MediaPlayer::Pelmora& engine, int streamIndex)
{
    // Snapshot copies the track list, and the index returned is a position in that list, the value
    // that CurrentTrack and SwitchTrack take below. A match needs media type 3, the container
    // stream index and an empty file_path, so a track from an external file with the same stream
    // index is passed over; -1 means no match.
    const auto entries = engine.Tracks().Snapshot();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].media_type == 3 && entries[i].stream_index == streamIndex && entries[i].file_path.empty())
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(Recording, SnapshotCarriesTheSubtitleOnScreenAtItsPlace)
{
    // Snapshots go to a shots folder under the isolated home with sequential numbering, so each
    // Ctrl+H writes the next plm_snap-NNNNN file. Extension setting 0 gives the .png names read
    // below.
    const QString folder = QString::fromStdString(home.Root()) + QStringLiteral("/shots");
    Settings().SnapShotFilePath = folder;
    Settings().SnapShotSequentialNumber = 1;
    Settings().SnapShotFileExtension = 0;
    // Each case opens the file from its start: a resumed second opening would switch to the bitmap
    // track after its cue began, which a switch does not read again.
    Settings().ContinuePlayback = 0;
    const struct {
        int stream;
        QRect on;   // where the cue is (SubRip: white text at the bottom; DVD: a green box)
        QRect off;  // the flat dark picture
    } cases[] = {{2, QRect(0, 180, 320, 60), QRect(0, 0, 320, 150)},
                 {4, QRect(60, 110, 200, 20), QRect(0, 0, 320, 90)}};
    int number = 0;
    // For each case the stream's cue must light pixels inside on, and no pixel in off may be
    // brighter than grey 60.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        ASSERT_TRUE(Open("subtracks.mkv", 0.2));
        MediaPlayer::Pelmora& engine = *frame->Engine();
        const int position = SubtitlePosition(engine, c.stream);
        ASSERT_GE(position, 0);
        // Switches only when the wanted position is not already the current one.
        if (engine.CurrentTrack(3) != position) engine.SwitchTrack(3, position);
        // Two seconds after the switch: the new track's cues have reached the screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.Position() >= 2.3; }, 10000));
        // Space is pressed and 300 ms are allowed to pass before Ctrl+H, so the snapshot is taken
        // after that key has taken effect.
        Key(Qt::Key_Space);
        QTest::qWait(300);
        Key(Qt::Key_H, Qt::ControlModifier);
        // ++number is zero-padded to five decimal digits, so the first case reads
        // plm_snap-00001.png and the second plm_snap-00002.png.
        const QImage image(folder + QStringLiteral("/plm_snap-%1.png").arg(++number, 5, 10, QLatin1Char('0')));
        ASSERT_EQ(image.size(), QSize(320, 240));
        int bright = 0, stray = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const QColor p = image.pixelColor(x, y);
                // For stream 2, a lit pixel has a grey level above 200. For stream 4, it has green
                // above 150 and red below 90.
                const bool lit = c.stream == 2 ? qGray(p.rgb()) > 200 : (p.green() > 150 && p.red() < 90);
                if (lit && c.on.contains(x, y)) ++bright;
                if (qGray(p.rgb()) > 60 && c.off.contains(x, y)) ++stray;
            }
        }
        // The thresholds follow the cue size. The text needs more than 50 lit pixels inside on.
        // The box needs more than 3000 of the 200 x 20 = 4000 pixels in its on rectangle.
        EXPECT_GT(bright, c.stream == 2 ? 50 : 3000);
        EXPECT_EQ(stray, 0);
        // Closing lets the next case open the file afresh.
        frame->CloseMedia(false);
    }
}

// 100 % colour bars, left to right.
const QColor kBars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};

// Colours match when red, green and blue each differ by less than 40. For example, (240, 250, 10)
// is near yellow (255, 255, 0), since the gaps are 15, 5 and 10.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

TEST_F(Recording, SnapshotsOfThePictureAndTheWindowAndTheWallpaper)
{
    const QString folder = QString::fromStdString(home.Root()) + QStringLiteral("/Pictures/shots");
    Settings().SnapShotFilePath = folder;
    Settings().SnapShotSequentialNumber = 1;
    Settings().SnapShotFileExtension = 0;
    ASSERT_TRUE(Open("bars.mp4", 0.5));
    Key(Qt::Key_Space);
    QTest::qWait(300);

    Key(Qt::Key_H, Qt::ControlModifier);
    const QString first = folder + QStringLiteral("/plm_snap-00001.png");
    ASSERT_TRUE(QFile::exists(first));
    // The OSD shows the message followed by the full path of the file just written.
    EXPECT_EQ(frame->View().OSD().Text(), QStringLiteral("Snapshot saved successfully: ") + first);
    const QImage image(first);
    ASSERT_EQ(image.size(), QSize(320, 240));
    // Samples the middle of each 40-pixel bar on row 120: bar 0 at x = 20, bar 7 at x = 300.
    for (int bar = 0; bar < 8; ++bar) {
        const QColor seen = image.pixelColor(20 + 40 * bar, 120);
        EXPECT_TRUE(Near(seen, kBars[bar])) << "bar " << bar << ": " << seen.name().toStdString();
    }
    // A second Ctrl+H takes the next number instead of overwriting the first file.
    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/plm_snap-00002.png")));

    const struct {
        int setting;
        const char* name;
        AVCodecID codec;
    } formats[] = {{1, "plm_snap-00003.bmp", AV_CODEC_ID_BMP},
                   {2, "plm_snap-00004.jpeg", AV_CODEC_ID_MJPEG},
                   {3, "plm_snap-00005.tiff", AV_CODEC_ID_TIFF}};
    // Each format setting writes the next numbered file with its own extension. libavformat must
    // find exactly one stream with the expected image codec.
    for (const auto& f : formats) {
        Settings().SnapShotFileExtension = f.setting;
        Key(Qt::Key_H, Qt::ControlModifier);
        const Probe probe = ProbeFile((folder + QLatin1Char('/') + QLatin1String(f.name)).toStdString());
        ASSERT_TRUE(probe.ok) << f.name;
        EXPECT_EQ(probe.codecs, std::vector<AVCodecID>{f.codec});
    }

    // The window, from the screen: the picture SDL draws is in it.
    Settings().SnapShotFileExtension = 0;
    // Ctrl+G captures the window from the screen, so the image has the size of frameGeometry,
    // decorations included.
    Key(Qt::Key_G, Qt::ControlModifier);
    const QImage window(folder + QStringLiteral("/plm_snap-00006.png"));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window.size(), frame->frameGeometry().size());
    // Converts the view's centre to image coordinates. mapTo gives the point in the frame's client
    // area, and adding the offset from the top-left of frameGeometry to that of geometry shifts it
    // past the decorations; a 30-pixel title bar moves it 30 down.
    const QPoint view = frame->View().mapTo(frame, QPoint(frame->View().width() / 2, frame->View().height() / 2)) +
                        (frame->geometry().topLeft() - frame->frameGeometry().topLeft());
    EXPECT_GT(qGray(window.pixel(view)), 0);  // not the black of an empty view

    // The wallpaper, through a stand-in gsettings.
    const std::string tools = home.Root() + "/bin";
    fs::create_directories(tools);
    std::ofstream(tools + "/gsettings") << "#!/bin/sh\necho \"$@\" >> '" << tools << "/calls'\n";
    // owner_all makes the script executable; without it the command could not be run.
    fs::permissions(tools + "/gsettings", fs::perms::owner_all);
    const std::string path = getenv("PATH");
    setenv("PATH", (tools + ":" + path).c_str(), 1);
    // Both variables are restored right after trigger() and the calls file is read later, so the
    // command must have run within trigger().
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    Action(kSnapshotWallpaper).trigger();
    setenv("PATH", path.c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
    // The wallpaper image is the seventh numbered snapshot of this test.
    const QString wallpaper = folder + QStringLiteral("/plm_snap-00007.png");
    ASSERT_TRUE(QFile::exists(wallpaper));
    std::ifstream in(tools + "/calls");
    std::stringstream calls;
    calls << in.rdbuf();
    EXPECT_NE(calls.str().find("set org.gnome.desktop.background picture-uri file://" + wallpaper.toStdString()),
              std::string::npos)
        << calls.str();
}

}  // namespace
