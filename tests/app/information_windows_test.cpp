// SPDX-License-Identifier: GPL-3.0-or-later
// The log window, the media information sheet and the About sheet's library versions.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

extern "C" {
#include <libavcodec/version.h>
#include <libavfilter/version_major.h>
#include <libavutil/log.h>
}

#include "app/dialogs/about_sheet.h"
#include "app/dialogs/logging_dialog.h"
#include "app/dialogs/media_info_sheet.h"
#include "platform/ffmpeg_log.h"
#include "support/test_support.h"

namespace {

// QApplication keeps a reference to the argument count and the argument array, so both live at
// namespace scope for as long as the process runs.
int g_argc = 1;
char g_name[] = "information_windows_test";
char* g_argv[] = {g_name, nullptr};

// Every test in the suite shares one application object. TearDown puts FFmpeg's global log level
// back to AV_LOG_ERROR, because a level picked in the dialog's level box would otherwise carry
// into the next test.
class InformationWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The application is created only if none exists yet and is never deleted, so it outlives
        // every test. FFmpegLog::Install runs after it exists, once per suite.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
        FFmpegLog::Install();
    }
    void TearDown() override { av_log_set_level(AV_LOG_ERROR); }

    // Reads in binary mode so the saved bytes are compared exactly, with no newline translation. A
    // file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Collects the column-0 text of the item's direct children, in order. Deeper descendants are
    // not included.
    static QStringList Texts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
        return texts;
    }
};

TEST_F(InformationWindows, LogLinesArriveOnlyWhileShownAndAtTheChosenLevel)
{
    LoggingDialog window;
    // This line is logged before the window is shown, so it is not expected among the lines
    // counted below.
    av_log(nullptr, AV_LOG_ERROR, "before the window\n");
    window.show();
    av_log(nullptr, AV_LOG_ERROR, "opening %s failed\n", "x.mkv");
    av_log(nullptr, AV_LOG_INFO, "too detailed\n");
    QTest::qWait(50);
    // Only the error line logged while the window was shown is counted. The INFO line is above the
    // starting level, so it is left out.
    ASSERT_EQ(window.LineCount(), 1);
    EXPECT_EQ(window.Line(0), "opening x.mkv failed");

    // Index 4 selects AV_LOG_INFO, the same mapping that the levels table checks below.
    window.LevelBox().setCurrentIndex(4);  // Info
    EXPECT_EQ(av_log_get_level(), AV_LOG_INFO);
    av_log(nullptr, AV_LOG_INFO, "now shown\n");
    window.LevelBox().setCurrentIndex(0);  // Quiet: nothing more, the list keeps its lines
    EXPECT_EQ(av_log_get_level(), AV_LOG_QUIET);
    av_log(nullptr, AV_LOG_FATAL, "dropped\n");
    window.hide();
    // The level changes while the window is hidden, and the error logged next is still not added,
    // so the count stays at two.
    window.LevelBox().setCurrentIndex(2);
    av_log(nullptr, AV_LOG_ERROR, "while hidden\n");
    QTest::qWait(50);
    ASSERT_EQ(window.LineCount(), 2);
    EXPECT_EQ(window.Line(1), "now shown");

    // This is the expected level for each index of the level box. Index 7 maps back to
    // AV_LOG_ERROR.
    const int levels[] = {AV_LOG_QUIET, AV_LOG_FATAL,   AV_LOG_ERROR, AV_LOG_WARNING,
                          AV_LOG_INFO,  AV_LOG_VERBOSE, AV_LOG_DEBUG, AV_LOG_ERROR};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(LoggingDialog::LevelOf(i), levels[i]) << i;
}

// Guards against a save that stops at the first non-ASCII line and leaves the file empty.
TEST_F(InformationWindows, SaveWritesTheLinesAsTheyArrived)
{
    const std::string dir = pelmora_test::MakeTempDir();
    LoggingDialog window;
    // The path holds multi-byte UTF-8, so the save is tested with non-ASCII text.
    window.AppendLine("Input #0, matroska, from '/films/\xd0\xa4\xd0\xb8\xd0\xbb\xd1\x8c\xd0\xbc.mkv':\n");
    window.AppendLine("  Duration: 00:00:06.00\n");
    ASSERT_TRUE(window.SaveTo(QString::fromStdString(dir + "/log.txt")));
    EXPECT_EQ(ReadFile(dir + "/log.txt"),
              "Input #0, matroska, from '/films/\xd0\xa4\xd0\xb8\xd0\xbb\xd1\x8c\xd0\xbc.mkv':\n"
              "  Duration: 00:00:06.00\n");
    // The stored line has no trailing newline and is decoded as UTF-8, while the file gets the
    // exact bytes it was given.
    EXPECT_EQ(window.Line(0), QString::fromUtf8("Input #0, matroska, from '/films/Фильм.mkv':"));

    window.Clean();
    EXPECT_EQ(window.LineCount(), 0);
    // Saving an empty list still succeeds and writes an empty file. A folder that does not exist
    // makes SaveTo return false.
    ASSERT_TRUE(window.SaveTo(QString::fromStdString(dir + "/log.txt")));
    EXPECT_EQ(ReadFile(dir + "/log.txt"), "");
    EXPECT_FALSE(window.SaveTo(QString::fromStdString(dir + "/no/such/folder/log.txt")));
    std::filesystem::remove_all(dir);
}

TEST_F(InformationWindows, StreamPageListsEachTrackInOrder)
{
    MediaInfo info;
    MediaInfoTrack video;
    // The expected "Type:" rows show that media types 0, 1 and 3 are listed as Video, Audio and
    // Subtitle.
    video.mediaType = 0;
    video.name = "Track 1";
    video.codec = "h264";
    video.frameRate = 25;
    video.width = 320;
    video.height = 240;
    video.pixelFormat = "yuv420p";
    MediaInfoTrack audio;
    audio.mediaType = 1;
    audio.name = "Track 1 [English]";
    audio.codec = "ac3";
    audio.language = "eng";
    audio.bitRate = 192000;
    audio.sampleRate = 48000;
    audio.channels = 1;
    MediaInfoTrack subtitle;
    subtitle.mediaType = 3;
    subtitle.name = "film.srt";
    info.tracks = {video, audio, subtitle};
    info.metadata = {{"Metadata", {{"title", "Film"}}}, {"Audio", {{"language", "eng"}}}};

    CMediaInfoSheet sheet(info);
    QTreeWidget& streams = sheet.StreamTree();
    ASSERT_EQ(streams.topLevelItemCount(), 3);
    EXPECT_EQ(streams.topLevelItem(0)->text(0), "Stream 0");
    EXPECT_EQ(Texts(streams.topLevelItem(0)),
              QStringList({"Stream name: Track 1", "Codec: h264", "Type: Video", "Frame rate: 25.000000",
                           "Resolution: 320 x 240", "Pixel format: yuv420p"}));
    // A bit rate of 192000 shows as "192 kb/s". The frame rate above is printed with six decimals.
    EXPECT_EQ(Texts(streams.topLevelItem(1)),
              QStringList({"Stream name: Track 1 [English]", "Codec: ac3", "Type: Audio", "Sample rate: 48000",
                           "Channels: 1", "Language: eng", "Bit rate: 192 kb/s"}));
    EXPECT_EQ(Texts(streams.topLevelItem(2)), QStringList({"Stream name: film.srt", "Type: Subtitle"}));

    // Each metadata group is a top-level item, each key is its child, and each value is that key's
    // child.
    QTreeWidget& metadata = sheet.MetadataTree();
    ASSERT_EQ(metadata.topLevelItemCount(), 2);
    EXPECT_EQ(metadata.topLevelItem(0)->child(0)->text(0), "title");
    EXPECT_EQ(metadata.topLevelItem(0)->child(0)->child(0)->text(0), "Film");
    EXPECT_EQ(metadata.topLevelItem(1)->text(0), "Audio");

    // Child 1 of stream 1 is "Codec: ac3", and copying the current item puts exactly that text on
    // the clipboard.
    streams.setCurrentItem(streams.topLevelItem(1)->child(1));
    sheet.StreamTree().CopySelected();
    EXPECT_EQ(QApplication::clipboard()->text(), "Codec: ac3");
}

TEST_F(InformationWindows, LibraryVersionsAreTheRunningOnes)
{
    const auto versions = LibraryVersions();
    ASSERT_FALSE(versions.empty());
    EXPECT_TRUE(versions[0].first.startsWith("FFmpeg: "));
    // The FFmpeg entry must list seven libraries. Child 0 is libavcodec and child 4 is
    // libavfilter, and each is checked against its compile-time major version.
    ASSERT_EQ(versions[0].second.size(), 7);
    EXPECT_TRUE(versions[0].second[0].startsWith(QString("libavcodec: Lavc%1.").arg(LIBAVCODEC_VERSION_MAJOR)));
    // The filters' library is loaded on demand, and is then the one the player was built for.
    EXPECT_TRUE(versions[0].second[4].startsWith(QString("libavfilter: Lavfi%1.").arg(LIBAVFILTER_VERSION_MAJOR)))
        << versions[0].second[4].toStdString();
    QStringList roots;
    // section(':', 0, 0) keeps the text before the first colon, so "FFmpeg: …" becomes "FFmpeg".
    for (const auto& [root, children] : versions) roots << root.section(':', 0, 0);
    for (const char* name : {"SDL", "libass", "Qt", "SQLite", "cURL", "tinyxml2", "uriparser"})
        EXPECT_TRUE(roots.contains(name)) << name;
}

}  // namespace
