// SPDX-License-Identifier: GPL-3.0-or-later
// Reading playlist files as the player does, and saving them atomically.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "playlist/atomic_file.h"
#include "playlist/playlist_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using playlistParser_::PlaylistEntry;

namespace {

// Reads in binary so that comparisons see the bytes, line ends included, exactly as written.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PlaylistFileTest, LocationsAsThePlayerOpensThem)
{
    // Each location is resolved against the folder "/lists": relative paths and backslashes become
    // slash paths under it, ".." steps are folded and stop at the root, file URLs are decoded with
    // %20 turned into a space while "+" stays, and other URLs and drive-letter paths pass through
    // untouched, even with text after a space.
    const struct {
        const char* location;
        const char* expected;
    } cases[] = {
        {"a.mp3", "/lists/a.mp3"},
        {"Alternative\\Song.mp3", "/lists/Alternative/Song.mp3"},
        {"../music/./b.mp3", "/music/b.mp3"},
        {"../../../../x.mp3", "/x.mp3"},
        {"/abs/c.mp3", "/abs/c.mp3"},
        {"file:///abs/a%20b+c.mp3", "/abs/a b+c.mp3"},
        {"http://h/s?a=%20+b", "http://h/s?a=%20+b"},
        {"mmsh://h/s", "mmsh://h/s"},
        {"C:\\Music\\a.mp3", "C:\\Music\\a.mp3"},
        {"http://207.200.96.226:8000 extraparam=1", "http://207.200.96.226:8000 extraparam=1"},
    };
    // The input is streamed into the failure message so that a broken case names itself.
    for (const auto& c : cases) EXPECT_EQ(ResolveLocation(c.location, "/lists"), c.expected) << c.location;
}

TEST(PlaylistFileTest, ReadErrorsAreClear)
{
    const std::string dir = pelmora_test::MakeTempDir();
    // The extension is judged first: ".txt" is refused as not a playlist, while a missing ".m3u"
    // fails only when it is opened.
    EXPECT_NE(ReadPlaylistFile(dir + "/x.txt").error.find("not a playlist"), std::string::npos);
    EXPECT_NE(ReadPlaylistFile(dir + "/missing.m3u").error.find("cannot open"), std::string::npos);
    // A FIFO named like a playlist is refused at once, never waited on.
    std::string piped;
    EXPECT_TRUE(pelmora_test::EndsBeforeFifoIsWritten(dir + "/piped.m3u",
                                                      [&] { piped = ReadPlaylistFile(dir + "/piped.m3u").error; }));
    EXPECT_NE(piped.find("cannot open"), std::string::npos) << piped;
    // Bytes that are not XML under an .xspf name must fail, and the error names the file.
    std::ofstream(dir + "/bad.xspf") << "\x30\x26\xB2\x75 not xml";
    const auto r = ReadPlaylistFile(dir + "/bad.xspf");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("bad.xspf"), std::string::npos);

    std::ofstream(dir + "/t.pls") << "[playlist]\nFile1=sub/a.ogg\n";
    const auto pls = ReadPlaylistFile(dir + "/t.pls");
    ASSERT_EQ(pls.entries.size(), 1u);
    // A PLS location relative to the playlist resolves under the playlist's own folder.
    EXPECT_EQ(pls.entries[0].location, dir + "/sub/a.ogg");
    EXPECT_EQ(pls.entries[0].title, "a.ogg");  // no title in the file: the file name
    fs::remove_all(dir);
}

TEST(PlaylistFileTest, WritingFormatsAndEmptyLists)
{
    const std::string dir = pelmora_test::MakeTempDir();
    std::vector<PlaylistEntry> entries(1);
    // The space in the path checks that each format's quoting or escaping survives a round trip.
    entries[0].location = dir + "/a b.mp3";
    entries[0].title = "A";
    for (const char* ext : {"m3u", "m3u8", "pls", "xspf", "plml"}) {
        const std::string path = dir + "/out." + ext;
        std::string error;
        ASSERT_TRUE(WritePlaylistFile(path, entries, &error)) << error;
        const auto r = ReadPlaylistFile(path);
        ASSERT_EQ(r.entries.size(), 1u) << ext;
        EXPECT_EQ(r.entries[0].location, entries[0].location) << ext;
        EXPECT_EQ(r.entries[0].title, "A") << ext;
        // The expectation holds when the write of an empty list fails or the format is plml, so
        // every other format must refuse an empty list.
        EXPECT_FALSE(WritePlaylistFile(dir + "/empty." + std::string(ext), {}) && std::string(ext) != "plml");
    }
    // A refused save leaves no file at all.
    EXPECT_FALSE(fs::exists(dir + "/empty.m3u"));
    EXPECT_EQ(fs::file_size(dir + "/empty.plml"), 27u);
    // ASX can be read but not written.
    EXPECT_FALSE(WritePlaylistFile(dir + "/out.asx", entries));  // read-only format
    fs::remove_all(dir);
}

TEST(PlaylistFileTest, RecentFileEntries)
{
    // The empty string is skipped, so four inputs give three entries; titles are file names
    // without their extension ("LOUD.MP3" gives "loud"), and with true a URL keeps the whole URL
    // as its title.
    const auto entries = RecentFileEntries({"/m/Song One.mp3", "", "/m/LOUD.MP3", "http://h/s"}, true);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "Song One");
    EXPECT_EQ(entries[1].title, "loud");
    EXPECT_EQ(entries[2].title, "http://h/s");
    // With false, a URL entry gets an empty title.
    EXPECT_EQ(RecentFileEntries({"http://h/s"}, false)[0].title, "");
}

// A crash while saving must leave the old file intact: the child dies half-way through a write.
TEST(PlaylistFileTest, CrashDuringSaveKeepsTheOldFile)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/list.m3u";
    std::vector<PlaylistEntry> old(1);
    old[0].location = "/old.mp3";
    old[0].title = "Old";
    ASSERT_TRUE(WritePlaylistFile(path, old));
    const std::string before = ReadAll(path);

    // The child ends with _exit while its CAtomicFile is still open and uncommitted, which skips
    // destructors and exit handlers, as a crash would.
    const pid_t child = ::fork();
    if (child == 0) {
        CAtomicFile file;
        if (file.Open(path) && file.Write("#EXTM3U\r\n#EXTINF:1, New\r\n/ne")) ::_exit(0);  // dies before committing
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 0 proves the open and the partial write both succeeded, so the unchanged file is
    // not left over from a write that never started.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(path), before);

    // A failed save (no such folder) also leaves nothing behind.
    EXPECT_FALSE(WriteFileAtomically(dir + "/missing/x.m3u", "data"));
    // A completed save replaces the file and keeps its permission bits.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove_all(dir);
}
