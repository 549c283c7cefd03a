// SPDX-License-Identifier: GPL-3.0-or-later
// XSPF, ASX, WPL and B4S: the element rules, locations, and the XSPF export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/formats/playlist_formats.h"
#include "playlist/formats/xml_import_parsers.h"
#include "playlist/formats/xspf_parser.h"

using namespace playlistParser_;

namespace {

// One XML case; an empty expected list means that no entries may be imported.
struct Case {
    const char* name;
    const char* file;
    std::string data;
    // Inner lists may be shorter: Check compares only the fields given, and it compares the fourth
    // with the genre, or with the album when the genre is empty.
    std::vector<std::vector<std::string>> expected;  // {location, title, artist, genre/album, duration}
};

void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParseResult r = ParsePlaylist(c.data, c.file);
        // For cases that expect nothing, r.ok is not checked, so a failed parse and an empty
        // successful one both pass.
        if (c.expected.empty()) {
            EXPECT_TRUE(r.entries.empty());
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.entries.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto& want = c.expected[i];
            const PlaylistEntry& e = r.entries[i];
            EXPECT_EQ(e.location, want[0]) << i;
            EXPECT_EQ(e.title, want[1]) << i;
            if (want.size() > 2) {
                EXPECT_EQ(e.artist, want[2]) << i;
            }
            if (want.size() > 3) {
                EXPECT_EQ(e.genre.empty() ? e.album : e.genre, want[3]) << i;
            }
            if (want.size() > 4) {
                // Compared as decimal text in seconds times 1,000,000, like the text-format tests.
                EXPECT_EQ(std::to_string(e.duration), want[4]) << i;
            }
        }
    }
}

// Wraps the given track elements in an XSPF root with its namespace and a trackList, the two parts
// the last cases leave out.
std::string Xspf(const std::string& tracks)
{
    return "<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>" + tracks +
           "</trackList></playlist>";
}

}  // namespace

TEST(XSPFReadTest, Rules)
{
    // The XSPF duration is in milliseconds, so 215000 becomes 215000000; a file URI is decoded
    // once, so %2520 ends as %20 and %2B as "+"; only the escaped relative reference is decoded,
    // and element names must match exactly.
    Check({
        {"fields and duration in ms",
         "a.xspf",
         Xspf("<track><location>http://h/a.mp3</location><title>T</title><creator>C</creator><album>Al</album>"
              "<duration>215000</duration><trackNum>4</trackNum></track>"),
         {{"http://h/a.mp3", "T", "C", "Al", "215000000"}}},
        {"file URI decoded once",
         "a.xspf",
         Xspf("<track><location>file:///m/a%20b%2Bc%2520.mp3</location></track>"),
         {{"/m/a b+c%20.mp3", ""}}},
        // Regression: every location was percent-decoded with "+" as space, breaking signed URLs.
        {"address left untouched",
         "a.xspf",
         Xspf("<track><location>http://h/a%2Fb?sig=x+y%3D</location></track>"),
         {{"http://h/a%2Fb?sig=x+y%3D", ""}}},
        {"plain relative path",
         "a.xspf",
         Xspf("<track><location>music/a b.mp3</location></track>"),
         {{"music/a b.mp3", ""}}},
        {"escaped relative reference",
         "a.xspf",
         Xspf("<track><location>music/a%20b.mp3</location></track>"),
         {{"music/a b.mp3", ""}}},
        {"empty and missing locations skipped",
         "a.xspf",
         Xspf("<track><location></location></track><track/><track><location>x.ogg</location></track>"),
         {{"x.ogg", ""}}},
        {"entities decoded, blanks kept",
         "a.xspf",
         Xspf("<track><location>a&amp;b.mp3</location><title> T </title></track>"),
         {{"a&b.mp3", " T "}}},
        {"root not named exactly playlist",
         "a.xspf",
         "<Playlist><trackList><track><location>a</location></track></trackList></Playlist>",
         {}},
        {"no trackList", "a.xspf", "<playlist><track><location>a</location></track></playlist>", {}},
    });
}

TEST(XSPFWriteTest, ExactDocumentAndRoundTrip)
{
    std::vector<PlaylistEntry> entries(2);
    // The path becomes a file URI, with the space and "&" as %20 and %26; the title's angle
    // brackets are escaped as entities; 215'000'999 is written as 215000 ms and so reads back as
    // 215'000'000.
    entries[0] = {.location = "/m/a b&c.mp3",
                  .title = "T<1>",
                  .artist = "Ar",
                  .album = "Al",
                  .duration = 215'000'999,
                  .trackNumber = 3};
    // An address stays as it is apart from XML escaping of "&"; a duration of -1 is written as 0,
    // and empty fields as self-closing tags.
    entries[1] = {.location = "http://h/s?x=1&y=2", .title = "", .duration = -1};
    const std::string doc = FormatForPath("x.xspf")->write(entries);
    EXPECT_EQ(doc,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<playlist xmlns=\"http://xspf.org/ns/0/\" xmlns:po=\"urn:pelmora:playlist\" version=\"1\">\r\n"
              "    <title>Pelmora</title>\r\n"
              "    <trackList>\r\n"
              "        <track>\r\n"
              "            <location>file:///m/a%20b%26c.mp3</location>\r\n"
              "            <title>T&lt;1&gt;</title>\r\n"
              "            <creator>Ar</creator>\r\n"
              "            <album>Al</album>\r\n"
              "            <trackNum>3</trackNum>\r\n"
              "            <duration>215000</duration>\r\n"
              "        </track>\r\n"
              "        <track>\r\n"
              "            <location>http://h/s?x=1&amp;y=2</location>\r\n"
              "            <title/>\r\n"
              "            <creator/>\r\n"
              "            <album/>\r\n"
              "            <trackNum>0</trackNum>\r\n"
              "            <duration>0</duration>\r\n"
              "        </track>\r\n"
              "    </trackList>\r\n"
              "</playlist>\r\n");

    const ParseResult r = ParsePlaylist(doc, "x.xspf");
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].location, "/m/a b&c.mp3");
    EXPECT_EQ(r.entries[0].title, "T<1>");
    EXPECT_EQ(r.entries[0].artist, "Ar");
    EXPECT_EQ(r.entries[0].album, "Al");
    EXPECT_EQ(r.entries[0].trackNumber, 3);
    EXPECT_EQ(r.entries[0].duration, 215'000'000);
    EXPECT_EQ(r.entries[1].location, "http://h/s?x=1&y=2");
}

TEST(XSPFWriteTest, AwkwardFileNamesReadBack)
{
    // Names with "+", "%", "#", "?", brackets, non-ASCII letters and a literal "%20" must survive
    // the file URI encoding and the single decode on reading.
    for (const char* path :
         {"/m/C++ 100%.mkv", "/m/#1 ?[x]{y}~^`|\\.ogg", "/m/\xc3\xa9t\xc3\xa9.mp3", "/m/a%20b.mp3"}) {
        std::vector<PlaylistEntry> entries(1);
        entries[0].location = path;
        const ParseResult r = ParsePlaylist(FormatForPath("x.xspf")->write(entries), "x.xspf");
        ASSERT_EQ(r.entries.size(), 1u) << path;
        EXPECT_EQ(r.entries[0].location, path);
    }
}

TEST(ASXReadTest, Rules)
{
    // The DisplayArtist param gives the artist, the author lands in the field Check compares
    // fourth, element names match in any case, and entries inside repeat count too; an INI-style
    // reference file turns http into mmsh, and non-text content gives no entries.
    Check({
        {"ref, title, author, param",
         "a.asx",
         "<asx version=\"3.0\"><Entry><title>T</title><author>Au</author><ref href=\"http://h/a.wmv\"/>"
         "<param name=\"x\" DisplayArtist=\"Ar\"/></Entry></asx>",
         {{"http://h/a.wmv", "T", "Ar", "Au"}}},
        {"SourceURL param overrides ref",
         "a.asx",
         "<asx><Entry><ref href=\"a\"/><PARAM SourceURL=\"b\"/><Title>T</Title></Entry></asx>",
         {{"b", "T"}}},
        // Regression: entries named "entry"/"ENTRY" or inside "repeat" were not read.
        {"entries in any case and inside repeat",
         "a.asx",
         "<ASX><ENTRY><REF HREF=\"one.wmv\"/></ENTRY><repeat><entry><ref href=\"two.wmv\"/></entry></repeat></ASX>",
         {{"one.wmv", ""}, {"two.wmv", ""}}},
        {"entry without location not imported", "a.asx", "<asx><Entry><title>x</title></Entry></asx>", {}},
        {"INI-style [Reference] file named .asx", "a.asx", "[Reference]\r\nRef1=http://h/s\r\n", {{"mmsh://h/s", ""}}},
        {"binary content", "a.asx", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\0\0", 10), {}},
    });
}

TEST(WPLReadTest, Rules)
{
    // The title is the text after the last backslash or slash of src, or empty when there is none;
    // "&amp;" is decoded, and media without src is skipped.
    Check({
        {"media src and title",
         "a.wpl",
         "<?wpl version=\"1.0\"?><smil><body><seq><media src=\"..\\Music\\a.mp3\"/><media src=\"C:\\b &amp; c.wma\"/>"
         "<media/></seq></body></smil>",
         {{"..\\Music\\a.mp3", "a.mp3"}, {"C:\\b & c.wma", "b & c.wma"}}},
        {"no separator gives an empty title",
         "a.wpl",
         "<smil><body><seq><media src=\"a.mp3\"/></seq></body></smil>",
         {{"a.mp3", ""}}},
        // Regression: media of every seq, not only the first.
        {"every seq",
         "a.wpl",
         "<smil><body><seq><media src=\"/a.mp3\"/></seq><seq><media src=\"/b.mp3\"/></seq></body></smil>",
         {{"/a.mp3", "a.mp3"}, {"/b.mp3", "b.mp3"}}},
        {"no seq", "a.wpl", "<smil><body/></smil>", {}},
    });
}

TEST(B4SReadTest, Rules)
{
    // Length is kept as written (4537, not multiplied) and is 0 when missing; the "file:" prefix
    // is removed in either case, but no other scheme is touched; an entry without a Name element
    // is skipped, while an empty Name gives an empty title.
    Check({
        {"file: prefix removed, Length kept as it stands",
         "a.b4s",
         "<WinampXML><playlist><entry Playstring=\"file:C:\\Music\\a.mp3\"><Name>A</Name><Length>4537</Length></entry>"
         "</playlist></WinampXML>",
         {{"C:\\Music\\a.mp3", "A", "", "", "4537"}}},
        // Regression: everything up to the first ":" was removed, so http://h:80/s became //h:80/s.
        {"address keeps its scheme",
         "a.b4s",
         "<WinampXML><playlist><entry Playstring=\"http://198.81.31.133:80/stream/1\"><Name>R</Name></entry>"
         "</playlist></WinampXML>",
         {{"http://198.81.31.133:80/stream/1", "R", "", "", "0"}}},
        {"a path without prefix stays whole",
         "a.b4s",
         "<WinampXML><playlist><entry Playstring=\"/m/a.mp3\"><Name/></entry></playlist></WinampXML>",
         {{"/m/a.mp3", ""}}},
        {"entry without Name skipped",
         "a.b4s",
         "<WinampXML><playlist><entry Playstring=\"file:a\"/><entry Playstring=\"FILE:b\"><Name>B</Name></entry>"
         "</playlist></WinampXML>",
         {{"b", "B"}}},
    });
}
