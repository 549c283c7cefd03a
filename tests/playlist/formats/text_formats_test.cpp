// SPDX-License-Identifier: GPL-3.0-or-later
// M3U, M3U8 and PLS: reading rules, the exact exported text, and export -> import round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/formats/m3u_parser.h"
#include "playlist/formats/playlist_formats.h"
#include "playlist/formats/pls_parser.h"

using namespace playlistParser_;

namespace {

// One M3U or PLS case: a trace name, a file name whose extension picks the parser, the raw bytes
// and the entries expected.
struct ReadCase {
    const char* name;
    const char* file;
    std::string data;
    // Durations are compared as decimal text in seconds times 1,000,000, so EXTINF:215 is
    // "215000000".
    std::vector<std::vector<std::string>> expected;  // {location, title, duration}
};

// The text with a byte-order mark in UTF-16 of the given byte order.
std::string Utf16(const std::u16string& text, bool little)
{
    // FF FE marks little-endian and FE FF big-endian; each 16-bit unit is split into its two
    // bytes, so u'é' (0x00E9) gives E9 00 in little-endian order.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}

void ExpectEntries(const ReadCase& c)
{
    SCOPED_TRACE(c.name);
    // The file name goes to ParsePlaylist with the data, so the extension decides the format, such
    // as .m3u8 dropping invalid UTF-8 where .m3u reads Latin-1.
    const ParseResult r = ParsePlaylist(c.data, c.file);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.entries.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(r.entries[i].location, c.expected[i][0]) << i;
        EXPECT_EQ(r.entries[i].title, c.expected[i][1]) << i;
        EXPECT_EQ(std::to_string(r.entries[i].duration), c.expected[i][2]) << i;
    }
}

}  // namespace

TEST(M3UReadTest, Rules)
{
    // Without EXTINF the title falls back to the location and the duration stays -1; an EXTINF
    // with no comma gives a duration of 0, not 5220 seconds, and the location as title; the title
    // is the part after the last comma and, where there is one, after " - ".
    const std::vector<ReadCase> cases = {
        {"plain paths and URLs, no header",
         "a.m3u",
         "/music/a.mp3\nrel/b.ogg\nhttp://h/s\n",
         {{"/music/a.mp3", "/music/a.mp3", "-1"},
          {"rel/b.ogg", "rel/b.ogg", "-1"},
          {"http://h/s", "http://h/s", "-1"}}},
        {"EXTINF duration and title",
         "a.m3u",
         "#EXTM3U\n#EXTINF:215,Song\n/m/a.mp3\n",
         {{"/m/a.mp3", "Song", "215000000"}}},
        {"duration -1 keeps -1", "a.m3u", "#EXTM3U\n#EXTINF:-1,Radio\nhttp://h/r\n", {{"http://h/r", "Radio", "-1"}}},
        {"artist - song gives the song", "a.m3u", "#EXTINF:10,Artist - Song\nx.mp3\n", {{"x.mp3", "Song", "10000000"}}},
        {"a further comma gives the rest",
         "a.m3u",
         "#EXTINF:10,Title with a comma, end\nx.mp3\n",
         {{"x.mp3", "end", "10000000"}}},
        {"EXTINF without a comma",
         "a.m3u8",
         "#EXTM3U\n#EXTINF:5220\nhttp://h/x.ts\n",
         {{"http://h/x.ts", "http://h/x.ts", "0"}}},
        // Regression: the exports' "#EXTINF:d, title" came back with a leading space in every title.
        {"blanks before the title", "a.m3u", "#EXTINF:7, \tSeven\nx.mp3\n", {{"x.mp3", "Seven", "7000000"}}},
        {"later EXTINF replaces", "a.m3u", "#EXTINF:1,One\n#EXTINF:2,Two\nx.mp3\n", {{"x.mp3", "Two", "2000000"}}},
        {"directives in any case, blanks and tabs",
         "a.m3u",
         "  #extm3u\n\t\t#extinf:3,Three\n   x.mp3\n#EXTVLCOPT:foo\n\n# a comment\ny.mp3\n",
         {{"x.mp3", "Three", "3000000"}, {"y.mp3", "y.mp3", "-1"}}},
        // Regression: a CR of CR LF stayed on every location, so re-imported exports did not open.
        {"CR LF line ends",
         "a.m3u",
         "#EXTM3U\r\n#EXTINF:4,Four\r\n/m/a b.mp3\r\n",
         {{"/m/a b.mp3", "Four", "4000000"}}},
        {"RTSPtext lines are no entries", "a.m3u", "RTSPtext\nrtsp://h/s\n", {{"rtsp://h/s", "rtsp://h/s", "-1"}}},
        // Regression: Latin-1 .m3u files lost their entries because the location was not UTF-8.
        {"Latin-1 .m3u",
         "a.m3u",
         "#EXTINF:1,Caf\xe9\n/m/\xe6\xf8\xe5.mp3\n",
         {{"/m/\xc3\xa6\xc3\xb8\xc3\xa5.mp3", "Caf\xc3\xa9", "1000000"}}},
        {"invalid UTF-8 in .m3u8 drops the entry",
         "a.m3u8",
         "#EXTM3U\n/m/\xe6.mp3\n/m/ok.mp3\n",
         {{"/m/ok.mp3", "/m/ok.mp3", "-1"}}},
        {"UTF-8 byte-order mark",
         "a.m3u",
         "\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,\xc3\xa9t\xc3\xa9\nx.mp3",
         {{"x.mp3", "\xc3\xa9t\xc3\xa9", "1000000"}}},
        // Regression: UTF-16 files imported nothing.
        {"UTF-16LE byte-order mark", "a.m3u", Utf16(u"#EXTM3U\r\na.mp3", true), {{"a.mp3", "a.mp3", "-1"}}},
        {"UTF-16BE byte-order mark",
         "a.m3u",
         Utf16(u"#EXTM3U\n\u00e9.ogg", false),
         {{"\xc3\xa9.ogg", "\xc3\xa9.ogg", "-1"}}},
    };
    for (const ReadCase& c : cases) ExpectEntries(c);
}

TEST(M3UReadTest, HlsDirectivesAndLimits)
{
    // The parser object is used directly because the HLS header values are checked on it.
    playlistParserM3U p("live.m3u8");
    ASSERT_TRUE(
        p.Read("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-VERSION:4\n#EXT-X-MEDIA-SEQUENCE:7\n"
               "#EXT-X-PLAYLIST-TYPE:event\n#EXTALBUMARTURL:http://h/a.jpg\nseg.ts\n"));
    EXPECT_EQ(p.targetDuration, 10);
    EXPECT_EQ(p.version, 4);
    EXPECT_EQ(p.mediaSequence, 7);
    // The playlist type is matched without regard to case: "event" gives kEvent.
    EXPECT_EQ(p.playlistType, playlistParserM3U::kEvent);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].albumArt, "http://h/a.jpg");

    // "a.mp3\n" is 6 bytes, under the 8-byte minimum; "#EXTM3U\n" is exactly 8 and is accepted
    // with no entries.
    EXPECT_FALSE(playlistParserM3U("a.m3u").Read("a.mp3\n")) << "fewer than 8 bytes";
    EXPECT_FALSE(playlistParserM3U("noext").Read("/music/a.mp3\n")) << "name without an extension";
    EXPECT_TRUE(playlistParserM3U("a.m3u").Read("#EXTM3U\n")) << "header only";
}

// Regression: lines longer than 511 bytes were split into several bogus entries.
TEST(M3UReadTest, LongLocationIsOneEntry)
{
    // 7 + 3000 + 4 = 3011 bytes on one line, which must stay one location.
    const std::string location = "/music/" + std::string(3000, 'x') + ".mp3";
    const ParseResult r = ParsePlaylist("#EXTM3U\n" + location + "\n", "a.m3u");
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].location, location);
}

TEST(M3UWriteTest, ExactText)
{
    std::vector<PlaylistEntry> entries(2);
    entries[0].location = "/m/a.mp3";
    entries[0].title = "A";
    // 215.9 seconds is written as EXTINF:215, cut down and not rounded.
    entries[0].duration = 215'900'000;
    entries[1].location = "http://h/s";
    entries[1].title = "S";
    entries[1].duration = -1;
    // Regression: lists carried HLS tags, so other players took a list of local files for a stream.
    EXPECT_EQ(FormatForPath("x.m3u")->write(entries),
              "#EXTM3U\r\n#EXTINF:215,A\r\n/m/a.mp3\r\n#EXTINF:-1,S\r\nhttp://h/s");
    // The .m3u8 export is the same text as the .m3u export.
    EXPECT_EQ(FormatForPath("x.m3u8")->write(entries), FormatForPath("x.m3u")->write(entries));

    playlistParserM3U vod;
    vod.playlistType = playlistParserM3U::kVod;
    vod.version = 3;
    // Here the duration is given in whole seconds, as it appears after EXTINF, not in the
    // millionths used by PlaylistEntry.
    vod.entries.push_back({215, "A", "/m/a.mp3", ""});
    // With kVod and a version set, the header tags and a closing ENDLIST are written; target
    // duration and media sequence print as 0 here.
    EXPECT_EQ(vod.Write(),
              "#EXTM3U\r\n#EXT-X-TARGETDURATION:0\r\n#EXT-X-VERSION:3\r\n#EXT-X-MEDIA-SEQUENCE:0\r\n"
              "#EXT-X-PLAYLIST-TYPE:VOD\r\n#EXTINF:215,A\r\n/m/a.mp3\r\n#EXT-X-ENDLIST");

    playlistParserM3U live;
    live.playlistType = playlistParserM3U::kLive;
    // A live list with no entries writes nothing at all, not even #EXTM3U; once it has entries,
    // ENDLIST is still left out.
    EXPECT_EQ(live.Write(), "") << "no entries, no text";
    live.entries.push_back({5, "T", "x.ts", ""});
    EXPECT_EQ(live.Write().find("ENDLIST"), std::string::npos);
}

TEST(PLSReadTest, Rules)
{
    // In PLS, a missing Length gives -1000000 and Length=-1 is multiplied like any other value,
    // while M3U keeps -1; a missing Title gives an empty title, not the location; entries follow
    // their numbers, with gaps such as 1 and 14 allowed.
    const std::vector<ReadCase> cases = {
        {"numbered keys",
         "a.pls",
         "[playlist]\nFile1=/m/a.mp3\nTitle1=A\nLength1=100\nFile2=http://h/"
         "s\nTitle2=S\nLength2=-1\nNumberOfEntries=2\nVersion=2\n",
         {{"/m/a.mp3", "A", "100000000"}, {"http://h/s", "S", "-1000000"}}},
        {"no Title key", "a.pls", "[playlist]\nFile1=x.mp3\nLength1=3\n", {{"x.mp3", "", "3000000"}}},
        {"lower-case keys, comments, gaps",
         "a.pls",
         "[Playlist]\n# c\nfile1=a\n\ntitle1=A\nfile14=b\ntitle14=B\n",
         {{"a", "A", "-1000000"}, {"b", "B", "-1000000"}}},
        {"all File lines before Title lines",
         "a.pls",
         "[playlist]\nFile1=a\nFile2=b\nTitle1=A\nTitle2=B\n",
         {{"a", "", "-1000000"}, {"b", "", "-1000000"}}},
        {"Ref with http becomes mmsh",
         "a.pls",
         "[Reference]\r\nRef1=http://h/s?MSWMExt=.asf\r\nRef2=mms://h/t\r\n",
         {{"mmsh://h/s?MSWMExt=.asf", "", "-1000000"}, {"mms://h/t", "", "-1000000"}}},
        {"junk before the section", "a.pls", "audio/x-scpls   pls\n[playlist]\nFile1=a\n", {{"a", "", "-1000000"}}},
        {"Latin-1 decided by the first high line",
         "a.pls",
         "[playlist]\nFile1=a\nTitle1=Caf\xe9\n",
         {{"a", "Caf\xc3\xa9", "-1000000"}}},
        {"UTF-8 kept", "a.pls", "[playlist]\nFile1=a\nTitle1=Caf\xc3\xa9\n", {{"a", "Caf\xc3\xa9", "-1000000"}}},
    };
    // Every case has to read as ok with exactly the listed entries.
    for (const ReadCase& c : cases) ExpectEntries(c);

    playlistParserPLS p;
    // A list with no File or Ref key fails even when it states NumberOfEntries=1; the same parser
    // then reads a valid list and takes the version from a lower-case key.
    EXPECT_FALSE(p.Read("[playlist]\nTitle1=x\nNumberOfEntries=1\n")) << "no File or Ref key";
    EXPECT_TRUE(p.Read("[playlist]\nFile1=a\nversion=3\n"));
    EXPECT_EQ(p.version, 3u);
}

TEST(PLSWriteTest, ExactText)
{
    std::vector<PlaylistEntry> entries(2);
    entries[0] = {.location = "/m/a.mp3", .title = "A", .duration = 100'000'000};
    entries[1] = {.location = "http://h/s", .title = "S", .duration = 0};
    // 100,000,000 is written as Length1=100 in seconds; each entry ends with a blank line, and
    // NumberOfEntries and Version close the file with no final line end.
    EXPECT_EQ(FormatForPath("x.pls")->write(entries),
              "[playlist]\r\nFile1=/m/a.mp3\r\nTitle1=A\r\nLength1=100\r\n\r\nFile2=http://h/s\r\nTitle2=S\r\n"
              "Length2=0\r\n\r\nNumberOfEntries=2\r\nVersion=2");
}

TEST(TextFormatsRoundTripTest, ExportThenImport)
{
    // The durations are whole seconds, since both text exports cut off fractions; 215.9 seconds
    // would come back as 215.
    std::vector<PlaylistEntry> entries(3);
    entries[0] = {.location = "/m/\xc3\xa9t\xc3\xa9 one.mp3", .title = "\xc3\xa9t\xc3\xa9", .duration = 61'000'000};
    entries[1] = {.location = "http://h:8000/s?a=1&b=2", .title = "Radio", .duration = 0};
    entries[2] = {.location = "/m/" + std::string(2000, 'y') + ".ogg", .title = "Long", .duration = 5'000'000};
    // Each format must bring back location, title and duration unchanged, including UTF-8, query
    // characters and a 2000-character path.
    for (const char* name : {"x.m3u", "x.m3u8", "x.pls"}) {
        SCOPED_TRACE(name);
        const PlaylistFormat* f = FormatForPath(name);
        const ParseResult r = ParsePlaylist(f->write(entries), name);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.entries.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(r.entries[i].location, entries[i].location);
            EXPECT_EQ(r.entries[i].title, entries[i].title);
            EXPECT_EQ(r.entries[i].duration, entries[i].duration);
        }
    }
}

// A title or location holding a line break must not split the entry in the exported file.
TEST(TextFormatsRoundTripTest, LineBreaksInFieldsStayInTheirEntry)
{
    std::vector<PlaylistEntry> entries(1);
    entries[0] = {.location = "/m/a.mp3", .title = "two\nlines", .duration = 0};
    for (const char* name : {"x.m3u", "x.pls"}) {
        const ParseResult r = ParsePlaylist(FormatForPath(name)->write(entries), name);
        ASSERT_EQ(r.entries.size(), 1u) << name;
        // Both exports turn the line break into a single space, so the entry stays whole but its
        // title is changed.
        EXPECT_EQ(r.entries[0].title, "two lines") << name;
    }
}
