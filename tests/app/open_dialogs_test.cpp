// SPDX-License-Identifier: GPL-3.0-or-later
// The network dialog's recent URL list, the capture dialog's input text and device boxes, and the
// video-site playlist listing.
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/dialogs/capture_device_dialog.h"
#include "app/dialogs/network_dialog.h"
#include "app/online/video_site_playlist.h"
#include "platform/isolated_home.h"
#include "platform/profile_store.h"

namespace {

// Kept at namespace scope because QApplication holds on to argc and argv for as long as it exists.
int g_argc = 1;
char g_name[] = "open_dialogs_test";
char* g_argv[] = {g_name, nullptr};

// Each test gets a fresh isolated home and profile file, so the recent address list starts empty.
class OpenDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created once and never deleted; the plain TESTs in this file check instance() in the
        // same way, so whichever runs first creates it.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }

    // One use of the dialog: type `text` and press `button` ("1" Play, "2" Cancel, "1111" Clear).
    void Use(const QString& text, const char* button, bool addToPlaylist = true)
    {
        // The dialog reads its recent list from this profile and writes back to it, which Stored()
        // then reads.
        CNetworkDialog dialog(&profile);
        dialog.SetAddToPlaylist(addToPlaylist);
        dialog.UrlBox().setEditText(text);
        dialog.findChild<QPushButton*>(button)->click();
        // The results are copied out before the dialog is destroyed at the end of this scope.
        lastUrl = dialog.Url();
        lastAdd = dialog.AddToPlaylist();
        lastResult = dialog.result();
        // Keeps what the edit field holds after the click, which shows whether a rejected address
        // stays in the box.
        lastBoxText = dialog.UrlBox().currentText();
    }

    QStringList Stored() const
    {
        QStringList urls;
        // Reads URL1 to URL16 from the "Recent URL List" section; a missing key reads as an empty
        // string.
        for (int i = 1; i <= 16; ++i) urls << profile.GetProfileString("Recent URL List", QString("URL%1").arg(i));
        while (!urls.isEmpty() && urls.back().isEmpty()) urls.removeLast();
        return urls;
    }

    // Declared before profile, so the home already exists when the profile path is built from it.
    pelmora_test::IsolatedHome home;
    CProfileStore profile{QString::fromStdString(home.Config() + "/Pelmora.conf")};
    QString lastUrl;
    QString lastBoxText;
    bool lastAdd = false;
    // Starts at -1, which matches neither Accepted nor Rejected until Use runs.
    int lastResult = -1;
};

TEST_F(OpenDialogs, RecentUrlListKeepsTrimmedAddressesMostRecentFirst)
{
    // Leading spaces and the trailing space and tab are removed before the address is used and
    // stored.
    Use("  http://127.0.0.1/a.mp4 \t", "1");
    EXPECT_EQ(lastResult, QDialog::Accepted);
    EXPECT_EQ(lastUrl, "http://127.0.0.1/a.mp4");
    Use("http://127.0.0.1/b.mp4", "1");
    Use("http://127.0.0.1/a.mp4", "1");  // a repeat moves to the top
    Use("HTTP://127.0.0.1/A.mp4", "1");  // letter case makes another entry
    // Four plays leave three distinct entries, the newest first.
    EXPECT_EQ(Stored(), QStringList({"HTTP://127.0.0.1/A.mp4", "http://127.0.0.1/a.mp4", "http://127.0.0.1/b.mp4"}));

    // The box lists them, most recent first, with an empty edit field.
    CNetworkDialog dialog(&profile);
    ASSERT_EQ(dialog.UrlBox().count(), 3);
    EXPECT_EQ(dialog.UrlBox().itemText(0), "HTTP://127.0.0.1/A.mp4");
    // The stored addresses fill the list, but nothing is put in the edit field.
    EXPECT_EQ(dialog.UrlBox().currentText(), "");
}

TEST_F(OpenDialogs, SeventeenthAddressDropsTheOldest)
{
    // Plays addresses 0 to 16; the list holds 16, so address 0, the oldest, is the one that drops
    // off.
    for (int i = 0; i < 17; ++i) Use(QString("rtsp://127.0.0.1/%1").arg(i), "1");
    const QStringList stored = Stored();
    ASSERT_EQ(stored.size(), 16);
    EXPECT_EQ(stored.front(), "rtsp://127.0.0.1/16");
    EXPECT_EQ(stored.back(), "rtsp://127.0.0.1/1");
}

TEST_F(OpenDialogs, AddressFailingTheUrlTestKeepsTheDialogOpen)
{
    // A blank field, a local path and plain words all fail the address test.
    for (const char* text : {"   ", "/home/user/film.mkv", "not a url"}) {
        Use(text, "1");
        EXPECT_NE(lastResult, QDialog::Accepted) << text;
        // The rejected text stays in the box, trimmed: for example "   " becomes "".
        EXPECT_EQ(lastBoxText, QString(text).trimmed()) << text;
    }
    // Nothing rejected is stored.
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(OpenDialogs, ClearThenCancelLeavesTheListEmpty)
{
    Use("http://127.0.0.1/a.mp4", "1");
    Use("http://127.0.0.1/b.mp4", "1");
    {
        CNetworkDialog dialog(&profile);
        // Clear empties the box at once, including the edit field.
        dialog.findChild<QPushButton*>("1111")->click();
        EXPECT_EQ(dialog.UrlBox().count(), 0);
        EXPECT_EQ(dialog.UrlBox().currentText(), "");
        dialog.findChild<QPushButton*>("2")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // The stored list stays empty even though the dialog was then cancelled, so clearing is
    // written without pressing Play.
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(OpenDialogs, CancelKeepsTheAddToPlaylistChoice)
{
    CNetworkDialog dialog(&profile);
    dialog.SetAddToPlaylist(true);
    // Checkbox "1022" controls AddToPlaylist(), as the check after the cancel shows.
    dialog.findChild<QCheckBox*>("1022")->setChecked(false);
    dialog.findChild<QPushButton*>("2")->click();
    EXPECT_FALSE(dialog.AddToPlaylist());
    // After a cancel, the dialog either gives no address or reports Rejected.
    EXPECT_TRUE(dialog.Url().isEmpty() || dialog.result() == QDialog::Rejected);
}

TEST(CaptureInput, TextOfEachChoice)
{
    if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    struct Case {
        const char* name;
        int mode;
        const char* video;
        const char* audio;
        const char* input;
    };
    // In mode 0, video and audio parts are joined with ':' as in
    // "video=/dev/video1:audio=default"; "None" in any letter case or an empty box adds nothing;
    // mode 1 gives "desktop" whatever the boxes say; any other mode gives an empty string.
    const Case cases[] = {
        {"video only", 0, "/dev/video0", "None", "video=/dev/video0"},
        {"audio only, no colon", 0, "", "alsa_input.usb-mic", "audio=alsa_input.usb-mic"},
        {"both", 0, "/dev/video1", "default", "video=/dev/video1:audio=default"},
        {"None in any case", 0, "NONE", "none", ""},
        {"nothing", 0, "", "", ""},
        {"Desktop ignores the boxes", 1, "/dev/video0", "default", "desktop"},
        {"unknown mode", 2, "/dev/video0", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeCaptureInput(c.mode, c.video, c.audio), QString(c.input)) << c.name;
}

TEST(CaptureDialog, BoxesSortedWithNoneAndTheLastDevicePreselected)
{
    if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    // Each device is a pair of description and device name; the audio list is empty.
    CCaptureDeviceDialog dialog({{"Webcam B", "/dev/video1"}, {"Camera A", "/dev/video0"}}, {});
    QComboBox& video = dialog.VideoBox();
    // The two devices plus "None", sorted by text: "Camera A", "None", "Webcam B".
    ASSERT_EQ(video.count(), 3);
    EXPECT_EQ(video.itemText(0), "Camera A");
    EXPECT_EQ(video.itemText(1), "None");
    EXPECT_EQ(video.itemText(2), "Webcam B");
    // The preselected device is the last one in sorted order, although it came first in the input.
    EXPECT_EQ(video.currentText(), "Webcam B");
    EXPECT_EQ(dialog.AudioBox().count(), 1);  // no device: "None" only, nothing chosen
    EXPECT_EQ(dialog.AudioBox().currentIndex(), -1);
    // The mode box starts at index 0.
    EXPECT_EQ(dialog.ModeBox().currentText(), "DirectShow");

    dialog.accept();  // the input names the device, not its description
    EXPECT_EQ(dialog.InputText(), "video=/dev/video1");
    dialog.ModeBox().setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(dialog.InputText(), "desktop");
}

TEST(VideoSitePlaylist, PlaylistAddressesOnly)
{
    const struct {
        const char* url;
        bool playlist;
    } cases[] = {
        {"https://www.youtube.com/playlist?list=PL123abc", true},
        {"http://youtube.com/playlist?list=PL1", true},
        {"https://m.youtube.com/playlist?foo=1&list=PLx", true},
        {"https://www.youtube.com/playlist", false},
        {"https://www.youtube.com/watch?v=abc&list=PL1", false},
        {"https://www.youtube.com.evil.example/playlist?list=PL1", false},
        {"ftp://www.youtube.com/playlist?list=PL1", false},
        {"/home/user/playlist", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VideoSitePlaylist::IsPlaylistUrl(c.url), c.playlist) << c.url;
}

TEST(VideoSitePlaylist, FlatListingBecomesEntries)
{
    // Of five listed items, the one whose id has a space and slashes and the one with no id are
    // dropped, leaving three entries.
    const QByteArray json = R"({"_type":"playlist","uploader":"List Owner","entries":[
        {"id":"abcDEF12_-3","title":"First","uploader":"Someone","duration":61.5,"description":"d1"},
        {"id":"xyz","title":"Second","channel":"A Channel"},
        {"id":"bad id/../x","title":"Not an id"},
        {"title":"No id"},
        {"id":"noTitle","duration":-3}
    ]})";
    const auto entries = VideoSitePlaylist::ParseFlatPlaylist(json);
    ASSERT_EQ(entries.size(), 3u);
    // The location is a watch address built from the id.
    EXPECT_EQ(entries[0].location, "https://www.youtube.com/watch?v=abcDEF12_-3");
    EXPECT_EQ(entries[0].title, "First");
    EXPECT_EQ(entries[0].artist, "Someone");
    EXPECT_EQ(entries[0].description, "d1");
    // Seconds become microseconds: 61.5 s gives 61,500,000.
    EXPECT_EQ(entries[0].durationUs, 61500000);
    // Without an uploader, the channel name is used as the artist.
    EXPECT_EQ(entries[1].artist, "A Channel");
    // An entry with no title takes its location as the title.
    EXPECT_EQ(entries[2].title, entries[2].location);
    // With neither uploader nor channel, the artist comes from the playlist's own uploader.
    EXPECT_EQ(entries[2].artist, "List Owner");
    // A negative duration becomes 0.
    EXPECT_EQ(entries[2].durationUs, 0);
    // Text that is not JSON, and a listing with no entries, both give an empty result.
    EXPECT_TRUE(VideoSitePlaylist::ParseFlatPlaylist("not json").empty());
    EXPECT_TRUE(VideoSitePlaylist::ParseFlatPlaylist(R"({"entries":[]})").empty());
}

// A stand-in resolver on PATH: what it is given and what it answers.
class FakeResolver {
public:
    // Writes an executable shell script under the resolver's name into a fresh temporary folder
    // and puts that folder first on PATH, so the code under test runs the script instead of any
    // installed resolver.
    explicit FakeResolver(const std::string& body)
        : m_dir(pelmora_test::MakeTempDir()), m_oldPath(getenv("PATH") ? getenv("PATH") : "")
    {
        const std::string script = m_dir + "/yt-dlp";
        // printf '%s\n' "$@" writes each argument on its own line to the args file before the body
        // runs, so Args() shows exactly where each argument begins and ends.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << m_dir << "/args\"\n" << body << "\n";
        // owner_all gives the owner read, write and execute permission, which the script needs to
        // run.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", (m_dir + ":" + m_oldPath).c_str(), 1);
    }
    ~FakeResolver()
    {
        // Restores PATH before the folder is removed.
        setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    std::string Dir() const { return m_dir; }
    std::string Args() const
    {
        // If the script never ran, the args file does not exist and the result is an empty string.
        std::ifstream in(m_dir + "/args");
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string m_dir;
    std::string m_oldPath;
};

TEST(VideoSitePlaylist, FetchRunsTheResolverWithAnArgumentList)
{
    // The address holds "&" and "$(id)", which a shell would interpret; the expected arguments
    // show it arriving as one unchanged argument after "--".
    const QString url = "https://www.youtube.com/playlist?list=PL1&x=$(id)";
    {
        FakeResolver resolver(R"(echo '{"entries":[{"id":"v1","title":"One"}]}')");
        const auto entries = VideoSitePlaylist::Fetch(url);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].title, "One");
        EXPECT_EQ(resolver.Args(),
                  "--flat-playlist\n--dump-single-json\n--no-warnings\n--\n" + url.toStdString() + "\n");
    }
    {
        // A resolver that exits with an error gives no entries.
        FakeResolver failing("exit 1");
        EXPECT_TRUE(VideoSitePlaylist::Fetch(url).empty());
    }
    {
        FakeResolver slow("exec sleep 30");  // bounded in time: given up, not waited for
        // A time limit of 500 ms is passed to Fetch here.
        EXPECT_TRUE(VideoSitePlaylist::Fetch(url, 500).empty());
    }
    {
        FakeResolver unused("exit 0");
        EXPECT_TRUE(VideoSitePlaylist::Fetch("https://example.com/playlist?list=PL1").empty());
        EXPECT_EQ(unused.Args(), "");  // other addresses never reach the resolver
    }
}

}  // namespace

// Guards against reading a playlist on the user interface thread (up to 30 s, no way out): Start
// returns at once, the entries come through the event loop, and Cancel stops the resolver unheard.
TEST(VideoSitePlaylist, TheReaderAnswersThroughTheEventLoopAndCanBeCancelled)
{
    if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    const QString url = "https://www.youtube.com/playlist?list=PL1";
    // Answers once the test lets it.
    FakeResolver resolver(
        R"(while [ ! -e "$0.go" ]; do sleep 0.02; done; echo '{"entries":[{"id":"v1","title":"One"}]}')");
    const std::string go = resolver.Dir() + "/yt-dlp.go";
    // The optional tells "no answer yet" apart from "answered with no entries".
    std::optional<std::vector<VideoSiteEntry>> answer;
    const auto receive = [&](std::vector<VideoSiteEntry> entries) { answer = std::move(entries); };
    VideoSitePlaylistReader reader;

    // Start returns true at once for a playlist address while the resolver keeps running.
    ASSERT_TRUE(reader.Start(url, receive));
    QTest::qWait(300);  // the loop runs while the resolver waits
    EXPECT_TRUE(reader.Running());
    EXPECT_FALSE(answer.has_value());
    // Creating the .go file releases the waiting script.
    std::ofstream(go) << "";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ(answer->at(0).title, "One");

    answer.reset();
    // Removing the .go file makes the next run of the script wait again.
    std::filesystem::remove(go);
    ASSERT_TRUE(reader.Start(url, receive));
    QTest::qWait(200);
    // Cancel stops the run before the script is released.
    reader.Cancel();
    EXPECT_FALSE(reader.Running());
    std::ofstream(go) << "";
    // Time for a late answer to arrive had the cancelled run not been stopped.
    QTest::qWait(500);
    EXPECT_FALSE(answer.has_value()) << "a cancelled reading answered";

    std::filesystem::remove(go);
    // The script waits again here, so the 300 ms limit expires and the answer is an empty list.
    ASSERT_TRUE(reader.Start(url, receive, 300));  // given up after its time, with no entries
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->empty());
    // An address that is not a playlist is refused, and Start returns false.
    EXPECT_FALSE(reader.Start("https://example.com/playlist?list=PL1", receive));
}
