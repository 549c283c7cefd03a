// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialogs and information windows on the real main window: a network address served on
// 127.0.0.1, the clipboard, the desktop as a capture input, a folder of clips, the media
// information of a file with two audio tracks, and the log window. Runs for real only on an X
// display (tests/e2e/open_dialogs.sh starts it under Xvfb).
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/dialogs/capture_device_dialog.h"
#include "app/dialogs/logging_dialog.h"
#include "app/dialogs/media_info_sheet.h"
#include "app/dialogs/network_dialog.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/commands/main_menu.h"
#include "app/pelmora_app.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/power_actions.h"
#include "engine/pelmora.h"
#include "platform/isolated_home.h"
#include "playlist/play_list.h"
#include "support/http_test_server.h"
#include "support/app_test_doubles.h"
#include "support/main_window_fixture.h"
#include "support/test_support.h"

namespace {

using pelmora_test::QuietApp;

using namespace CommandId;

// Reads the whole file as raw bytes into a string; a file that cannot be opened gives an empty
// string, which ServeRed checks for.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds on the shared main-window fixture with helpers that drive menu commands, wait for
// playback and sample real screen pixels, and gives each test its own isolated home through
// m_home.
class OpenDialogsScreen : public pelmora_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // After a fatal failure in the base setup, returning here keeps the fixture from touching
        // Settings.
        if (HasFatalFailure()) return;
        Settings().Repeat = 1;  // clips loop while the test looks at them
    }

    CPlayList& PlayList() { return frame->PlayList(); }
    bool Playing() const
    {
        // The engine check comes first so a frame without an engine is never dereferenced, and a
        // frame still opening media does not count as playing even when the old state says so.
        return frame->Engine() && (frame->Engine()->State() & MediaPlayer::kStatePlaying) && !frame->IsOpeningMedia();
    }
    bool WaitPlaying()
    {
        // Requires the position to pass 0.3 as well as the playing state, so frames have actually
        // advanced; polls for up to 20 s.
        return QTest::qWaitFor([this] { return Playing() && frame->Engine()->Position() > 0.3; }, 20000);
    }

    // Runs a command whose modal dialog `fill` fills in and closes.
    template <typename Dialog>
    void WithDialog(int command, std::function<void(Dialog&)> fill)
    {
        // The check after trigger() depends on the command running its modal dialog inside
        // trigger(), so the poll timer fires from the dialog's own event loop and sets seen before
        // trigger() returns.
        bool seen = false;
        // Parented to the frame, so the timer goes away with the window even if the test stops
        // early.
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, frame, [&seen, poll, fill] {
            // activeModalWidget() may be null or another kind of dialog; dynamic_cast filters both
            // out, so polling goes on until the wanted dialog is up.
            if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
                // Stopping before fill runs means fill runs at most once for each command.
                poll->stop();
                seen = true;
                fill(*dialog);
            }
        });
        poll->start(100);
        frame->Commands().Menu().Action(command)->trigger();
        poll->deleteLater();
        EXPECT_TRUE(seen) << "no dialog for command " << command;
    }

    // The colour in the middle of the video view on screen.
    QColor ViewCentre()
    {
        // The centre is mapped to global coordinates because the colour is read from a grab of the
        // whole screen, so what counts is what the display shows, not what the widget painted.
        CPelmoraView& view = frame->View();
        const QPoint centre = view.mapToGlobal(QPoint(view.width() / 2, view.height() / 2));
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(centre);
    }
    bool ShowsRed()
    {
        // Polls for up to 10 s, since the first decoded picture can reach the screen some time
        // after playback starts.
        return QTest::qWaitFor(
            [this] {
                const QColor c = ViewCentre();
                // Thresholds leave room for compressed colour: for example (200, 30, 30) passes,
                // while grey (128, 128, 128) or a dark red (150, 20, 20) fails.
                return c.red() > 180 && c.green() < 80 && c.blue() < 80;
            },
            10000);
    }

    void ServeRed()
    {
        const std::string clip = ReadFile(pelmora_test::Fixture("red.mp4"));
        ASSERT_FALSE(clip.empty());
        // Every request, whatever its path, is answered with status 200 and the whole clip loaded
        // above.
        m_server = std::make_unique<pelmora_test::HttpTestServer>(
            [clip](const pelmora_test::HttpTestRequest&, pelmora_test::HttpTestConnection& c) {
                c.Respond(200, clip, {"Content-Type: video/mp4"});
            });
        url = QString::fromStdString(m_server->Url("/red.mp4"));
    }

    // Empty until ServeRed sets it to the server's address for /red.mp4.
    QString url;

private:
    // Declared before m_server, so the server is destroyed first, while the isolated home still
    // exists.
    pelmora_test::IsolatedHome m_home;
    // Held by pointer so only tests that call ServeRed start a server.
    std::unique_ptr<pelmora_test::HttpTestServer> m_server;
};

TEST_F(OpenDialogsScreen, NetworkDialogPlaysAnHttpAddressWithOrWithoutAPlaylistEntry)
{
    ServeRed();
    Settings().URLAddtoPlaylist = 0;
    WithDialog<CNetworkDialog>(kOpenNetworkStream, [this](CNetworkDialog& dialog) {
        // The add-to-playlist box starts unchecked because URLAddtoPlaylist was set to 0 before
        // the dialog opened.
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("1022")->isChecked());
        // Padded with spaces on both sides; CurrentMedia equal to url below shows that the dialog
        // trimmed them.
        dialog.UrlBox().setEditText(" " + url + " ");
        dialog.findChild<QPushButton*>("1")->click();
    });
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ(frame->CurrentMedia(), url);
    // With the box off, the stream plays without becoming a playlist entry.
    EXPECT_EQ(PlayList().DisplayedCount(), 0);
    EXPECT_TRUE(ShowsRed());

    // One file is added first, so when the stream is added to the playlist it lands at index 1.
    PlayList().AddFiles({pelmora_test::Fixture("two_audio.mp4")});
    WithDialog<CNetworkDialog>(kOpenNetworkStream, [](CNetworkDialog& dialog) {
        ASSERT_EQ(dialog.UrlBox().count(), 1);  // the address just played is the recent one
        dialog.findChild<QCheckBox*>("1022")->setChecked(true);
        dialog.UrlBox().setCurrentIndex(0);
        dialog.findChild<QPushButton*>("1")->click();
    });
    // Checking the box in the dialog is written back to the setting.
    EXPECT_EQ(Settings().URLAddtoPlaylist, 1);
    ASSERT_EQ(PlayList().DisplayedCount(), 2);
    // An address added this way uses the address itself as both location and title.
    EXPECT_EQ(PlayList().ItemAt(1).Location(), url.toStdString());
    EXPECT_EQ(PlayList().ItemAt(1).Title(), url.toStdString());
    // Playback must move to the new entry at index 1, not stay on the file at index 0.
    EXPECT_TRUE(QTest::qWaitFor([this] { return PlayList().CurrentIndex() == 1 && Playing(); }, 20000));
    EXPECT_TRUE(ShowsRed());
}

TEST_F(OpenDialogsScreen, ClipboardCommandPlaysTheUrlOnTheClipboard)
{
    ServeRed();
    Settings().URLAddtoPlaylist = 0;
    QGuiApplication::clipboard()->setText("not a url");
    frame->Commands().Menu().Action(kOpenClipboardStream)->trigger();
    // Clipboard text that is not an address opens nothing, so no engine exists yet.
    EXPECT_FALSE(frame->HasEngine());
    QGuiApplication::clipboard()->setText(url);
    frame->Commands().Menu().Action(kOpenClipboardStream)->trigger();
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ(frame->CurrentMedia(), url);
    EXPECT_TRUE(ShowsRed());
}

TEST_F(OpenDialogsScreen, CaptureDialogDesktopPlaysTheDisplay)
{
    WithDialog<CCaptureDeviceDialog>(kOpenCaptureDevice, [](CCaptureDeviceDialog& dialog) {
        EXPECT_GE(dialog.VideoBox().findText("None"), 0);
        EXPECT_GE(dialog.AudioBox().findText("None"), 0);
        // Mode index 1 selects the desktop, which ignores both device boxes.
        dialog.ModeBox().setCurrentIndex(1);
        dialog.findChild<QPushButton*>("1")->click();
    });
    ASSERT_TRUE(WaitPlaying());
    EXPECT_TRUE(frame->Engine()->IsCaptureInput());
    // The size in device pixels: for example, a 1280x720 screen with a ratio of 2 gives 2560x1440,
    // which is what the captured track must report.
    const QSize screen =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    bool screenSized = false;
    // Any track with media_type 0 whose width and height match the screen satisfies the check.
    for (const auto& track : frame->Engine()->Tracks().Snapshot())
        screenSized |= track.media_type == 0 && track.width == screen.width() && track.height == screen.height();
    EXPECT_TRUE(screenSized);
}

TEST_F(OpenDialogsScreen, FolderDialogAddsSubFoldersAndPlaysTheFirst)
{
    const QString clips = QString::fromStdString(pelmora_test::Fixture("clips"));
    WithDialog<QFileDialog>(kOpenFolder, [clips](QFileDialog& dialog) {
        auto* subFolders = dialog.findChild<QCheckBox*>("6000");
        ASSERT_NE(subFolders, nullptr);
        EXPECT_TRUE(subFolders->isChecked());
        dialog.setDirectory(clips);  // the folder shown, nothing typed: the folder itself is chosen
        // The file name field is cleared when present, so no file inside the folder is picked
        // instead of the folder.
        if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) name->clear();
        static_cast<QDialog&>(dialog).accept();
    });
    // The fixture folder and its sub-folders together give three entries; fewer would mean
    // sub-folders were skipped.
    ASSERT_EQ(PlayList().DisplayedCount(), 3);
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ(PlayList().CurrentIndex(), 0);
    // The first entry is the one opened.
    EXPECT_EQ(frame->CurrentMedia().toStdString(), PlayList().ItemAt(0).Location());
}

TEST_F(OpenDialogsScreen, MediaInformationListsBothAudioTracks)
{
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("two_audio.mp4")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(WaitPlaying());
    QStringList audio;
    WithDialog<CMediaInfoSheet>(kMediaInformation, [&audio](CMediaInfoSheet& sheet) {
        QTreeWidget& streams = sheet.StreamTree();
        // Each top-level item is one stream, and its children hold "Key: value" lines; they are
        // joined with '|' into one string for each stream whose lines include "Type: Audio".
        for (int i = 0; i < streams.topLevelItemCount(); ++i) {
            QStringList children;
            for (int j = 0; j < streams.topLevelItem(i)->childCount(); ++j)
                children << streams.topLevelItem(i)->child(j)->text(0);
            if (children.contains("Type: Audio")) audio << children.join('|');
        }
        // Accepting closes the sheet, which lets the command and so WithDialog return.
        sheet.accept();
    });
    // On failure the message prints every audio stream found.
    ASSERT_EQ(audio.size(), 2) << audio.join('\n').toStdString();
    EXPECT_TRUE(audio[0].contains("Codec: ac3") && audio[0].contains("Language: eng") &&
                audio[0].contains("Bit rate: 192 kb/s"))
        << audio[0].toStdString();
    EXPECT_TRUE(audio[1].contains("Codec: aac") && audio[1].contains("Language: fre") &&
                audio[1].contains(QRegularExpression("Bit rate: 1[23]\\d kb/s")) &&
                audio[1].contains("Sample rate: 48000"))  // a track not opened still shows its format
        << audio[1].toStdString();
}

TEST_F(OpenDialogsScreen, LogWindowShowsTheOpensLinesAndSavesThem)
{
    frame->Commands().Menu().Action(kLogMessage)->trigger();
    LoggingDialog& log = frame->LogWindow();
    // The log window is shown without a modal loop, so the test waits for it to be exposed instead
    // of using WithDialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    log.LevelBox().setCurrentIndex(5);  // Verbose
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("two_audio.mp4")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(WaitPlaying());
    // Lines are written while the file opens, so at least one should show up within 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.LineCount() > 0; }, 5000));
    const std::string dir = pelmora_test::MakeTempDir();
    ASSERT_TRUE(log.SaveTo(QString::fromStdString(dir + "/log.txt")));
    const std::string saved = ReadFile(dir + "/log.txt");
    // The first line shown in the window must appear in the saved text.
    EXPECT_NE(saved.find(log.Line(0).toStdString()), std::string::npos);
    std::filesystem::remove_all(dir);
    log.LevelBox().setCurrentIndex(2);
}

}  // namespace
