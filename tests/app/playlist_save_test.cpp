// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/frame/playlist_save.h"
#include "playlist/formats/plml_format.h"
#include "playlist/playlist_file.h"
#include "support/test_support.h"

namespace {

// Binary mode keeps the bytes exactly as written, so the own-format parser sees the file
// unchanged. A path that cannot be opened gives an empty string, because the stream iterator then
// starts at its end.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The recent list goes out in the format its extension names; any other extension gets the own format.
TEST(SaveRecentList, FormatByExtensionElseTheOwnFormat)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::vector<std::string> recent{"/media/One.mkv", "http://example.com/live"};
    // The mixed-case "recent.M3U8" shows that the extension decides the format whatever its case.
    // Each file must read back through the generic reader with both locations in their original
    // order.
    for (const char* name : {"recent.m3u", "recent.M3U8", "recent.pls", "recent.xspf", "recent.plml"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        ASSERT_TRUE(SaveRecentListFile(recent, path));
        const auto read = ReadPlaylistFile(path);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.entries.size(), 2u);
        EXPECT_EQ(read.entries[0].location, "/media/One.mkv");
        EXPECT_EQ(read.entries[1].location, "http://example.com/live");
    }
    // ".txt" names no known format, so this file is fed straight to the own-format parser. The
    // expected title "One" is the first location without its folder and extension.
    const std::string other = dir + "/recent.txt";
    ASSERT_TRUE(SaveRecentListFile(recent, other));
    const auto own = playlistParser_::ReadPlml(ReadAll(other));
    ASSERT_TRUE(own.ok) << own.error;
    ASSERT_EQ(own.entries.size(), 2u);
    EXPECT_EQ(own.entries[0].title, "One");
    std::filesystem::remove_all(dir);
}

// Regression: a name typed without extension was saved in the own format whatever filter was chosen.
TEST(SavePlaylist, TheChosenFilterGivesANameWithoutExtensionItsFormat)
{
    struct Case {
        const char* typed;
        const char* filter;
        const char* saved;
    };
    // The cases show the rules: a bare name takes the filter's extension, a known extension beats
    // the filter (".xspf", ".M3U8"), and an unknown one ("my.list") is kept with the filter's
    // extension added.
    for (const Case& c : {Case{"/d/list", "M3U Playlist (*.m3u)", "/d/list.m3u"},
                          Case{"/d/list", "Pelmora Playlist (*.plml)", "/d/list.plml"},
                          Case{"/d/list.xspf", "M3U Playlist (*.m3u)", "/d/list.xspf"},
                          Case{"/d/my.list", "PLS Playlist (*.pls)", "/d/my.list.pls"},
                          Case{"/d/list.M3U8", "Pelmora Playlist (*.plml)", "/d/list.M3U8"}})
        EXPECT_EQ(PlaylistPathForFilter(c.typed, c.filter), c.saved) << c.typed << " " << c.filter;
    // Each format is labelled once.
    const std::string filters = kPlaylistSaveFilter;
    // Each pattern ends in ")" so that "*.m3u)" cannot match inside "*.m3u8)". Equal first and
    // last positions mean no pattern appears twice.
    for (const char* ext : {"*.plml)", "*.xspf)", "*.m3u)", "*.m3u8)", "*.pls)"})
        EXPECT_EQ(filters.find(ext), filters.rfind(ext)) << ext;
}

}  // namespace
