// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile input: every parser returns entries or a clear error, never crashes or hangs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "playlist/formats/playlist_formats.h"

using namespace playlistParser_;

namespace {

std::string FileName(const PlaylistFormat& f)
{
    return "hostile." + std::string(f.extension);
}

}  // namespace

TEST(HostileInputTest, RandomBytes)
{
    std::mt19937 rng(1234);
    for (const PlaylistFormat& f : PlaylistFormats()) {
        for (int round = 0; round < 200; ++round) {
            std::string data(rng() % 2048, '\0');
            for (char& c : data) c = static_cast<char>(rng());
            const ParseResult r = f.parse(data, FileName(f));
            EXPECT_TRUE(r.ok || !r.error.empty() || r.entries.empty()) << f.name;
        }
    }
}

TEST(HostileInputTest, MultiMegabyteLine)
{
    const std::string line(8 << 20, 'a');
    for (const PlaylistFormat& f : PlaylistFormats()) {
        const ParseResult r = f.parse("[playlist]\nFile1=" + line + "\n", FileName(f));
        if (f.name.starts_with("M3U") || f.name == "PLS") {
            ASSERT_FALSE(r.entries.empty()) << f.name;
            EXPECT_GE(r.entries.back().location.size(), line.size());
        }
    }
    const ParseResult xml = ParsePlaylist("<asx><entry><ref href=\"" + line + "\"/></entry></asx>", "a.asx");
    ASSERT_EQ(xml.entries.size(), 1u);
}

TEST(HostileInputTest, DeeplyNestedXml)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<repeat>";
    for (const char* name : {"a.xspf", "a.asx", "a.wpl", "a.b4s"}) {
        const ParseResult r = ParsePlaylist("<asx>" + deep, name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.error.empty()) << name;
    }
}

TEST(HostileInputTest, EntityTricks)
{
    // Internal entities are not expanded (no "billion laughs"), external ones never fetched.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE asx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<asx><entry><ref href=\"&c;&x;\"/><title>&#x41;&#66;&lt;&#0;&#x110000;&#xD800;</title></entry></asx>";
    const ParseResult r = ParsePlaylist(laughs, "a.asx");
    for (const PlaylistEntry& e : r.entries) {
        EXPECT_LT(e.location.size(), 100u);
        EXPECT_EQ(e.location.find("root:"), std::string::npos);
    }
}

TEST(HostileInputTest, WrongEncodingsAndDotDotPaths)
{
    // UTF-16 without a mark, truncated UTF-16 and lone surrogates end as text or nothing, never a crash.
    const std::string cases[] = {
        std::string("#\0E\0X\0T\0M\0"
                    "3\0U\0\n\0a\0",
                    18),
        std::string("\xFF\xFE\x00\xD8\n\0a\0.\0m\0p\0"
                    "3",
                    15),
        "\xEF\xBB\xBF\xC0\xAF\xE0\x80\xAF/m/a.mp3\n../../../etc/passwd\n",
    };
    for (const std::string& data : cases) {
        for (const char* name : {"a.m3u", "a.m3u8", "a.pls"}) (void)ParsePlaylist(data, name);
    }
    // Relative locations with ".." are passed on as the file has them; resolving them is the reader's job.
    const ParseResult r = ParsePlaylist("#EXTM3U\n../../x/a.mp3\n", "a.m3u");
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].location, "../../x/a.mp3");
}
