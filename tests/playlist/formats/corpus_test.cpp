// SPDX-License-Identifier: GPL-3.0-or-later
// Real playlists from other projects' test data: every file imports without a crash or hang, with the
// entry count a careful parser finds (except where our reading rules differ on purpose, listed below).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "playlist/formats/playlist_formats.h"
#include "playlist/formats/text_codec.h"
#include "support/test_support.h"

using namespace playlistParser_;

namespace {

// Empty when CorpusDir gives an empty string, which the tests take as a reason to skip; otherwise
// the "playlists" folder inside it.
std::string PlaylistDir()
{
    const std::string corpus = pelmora_test::CorpusDir();
    return corpus.empty() ? corpus : corpus + "/playlists";
}

// Binary mode keeps CR bytes and byte-order marks, so the parser sees each file exactly as stored.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bare file name goes to ParsePlaylist with the data, because the reading rules depend on the
// name's extension (".m3u" and ".m3u8" differ on invalid UTF-8).
ParseResult ParseCorpusFile(const std::string& name)
{
    return ParsePlaylist(ReadAll(PlaylistDir() + "/" + name), name);
}

}  // namespace

TEST(PlaylistCorpusTest, EveryFileHasTheCarefulCount)
{
    const std::string dir = PlaylistDir();
    // The test also skips when the folder exists but holds no manifest, since every expected count
    // comes from it.
    if (dir.empty() || !std::filesystem::exists(dir + "/manifest.tsv")) GTEST_SKIP() << "shared corpus not present";
    // Our rules differ here on purpose: an ASX "ENTRYREF" names another playlist, not media to play.
    const std::map<std::string, size_t> intended = {{"lizzy_test05.asx", 0}};

    std::istringstream manifest(ReadAll(dir + "/manifest.tsv"));
    std::string line;
    // Each row after the header is tab-separated: file, format, entry count; the format column is
    // read but never compared.
    std::getline(manifest, line);  // header
    int files = 0;
    while (std::getline(manifest, line)) {
        std::istringstream row(line);
        std::string file, format, entries;
        std::getline(row, file, '\t');
        std::getline(row, format, '\t');
        std::getline(row, entries, '\t');
        SCOPED_TRACE(file);
        const ParseResult r = ParseCorpusFile(file);
        const auto it = intended.find(file);
        // A file listed in intended takes that count instead of the manifest's; std::stoul throws
        // on a non-numeric count, which fails the test.
        const size_t expected = it != intended.end() ? it->second : std::stoul(entries);
        EXPECT_EQ(r.entries.size(), expected) << r.error;
        for (const PlaylistEntry& e : r.entries) {
            // Whatever the source encoding, every imported location and title must be valid UTF-8,
            // and no location may keep the CR of a CR LF line end.
            EXPECT_TRUE(IsValidUtf8(e.location) && IsValidUtf8(e.title));
            EXPECT_TRUE(e.location.empty() || e.location.back() != '\r');
        }
        ++files;
    }
    // Guards against a manifest that opens but yields almost no rows, which would make the loop
    // pass with nothing checked.
    EXPECT_GT(files, 20);
}

TEST(PlaylistCorpusTest, MendedFaultsOnRealFiles)
{
    if (PlaylistDir().empty()) GTEST_SKIP() << "shared corpus not present";

    ParseResult r = ParseCorpusFile("totem_O_G_Money_Snoop_Dogg.m3u");
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].title, "Girl Gotta girlfriend Feat. O G Money, Snoop Dogg");  // split at " - " kept
    EXPECT_NE(r.entries[0].location.back(), '\r');

    r = ParseCorpusFile("mopidy_encoding-ext.m3u");
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_NE(r.entries[0].location.find("\xc3\xa6\xc3\xb8\xc3\xa5"), std::string::npos);  // æøå from Latin-1

    // The UTF-16 big-endian file and the UTF-8 file, each with a byte-order mark, must both give
    // the same two entries.
    for (const char* name : {"lizzy_playlist-utf16be-bom.m3u", "lizzy_playlist-utf8-bom.m3u"}) {
        r = ParseCorpusFile(name);
        EXPECT_EQ(r.entries.size(), 2u) << name;
    }

    r = ParseCorpusFile("lizzy_test02.b4s");
    ASSERT_EQ(r.entries.size(), 4u);
    // The Windows path keeps its backslashes, and the fourth entry's address keeps its scheme and
    // port.
    EXPECT_EQ(r.entries[0].location, "C:\\Music\\mp3\\Mixes\\Chuck & Roll - Soul Factory.mp3");
    EXPECT_EQ(r.entries[3].location, "http://198.81.31.133:80/stream/1");

    r = ParseCorpusFile("lizzy_repeat.asx");
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].location, "Butterfly.wmv");
    EXPECT_EQ(r.entries[0].title, "Vista Butterfly Video");

    r = ParseCorpusFile("clementine_test-asxini.asx");
    ASSERT_EQ(r.entries.size(), 2u);
    // rfind with position 0 tests for a prefix: the INI-style reference in this .asx comes back
    // with http turned into mmsh.
    EXPECT_EQ(r.entries[0].location.rfind("mmsh://", 0), 0u);

    r = ParseCorpusFile("totem_asf-with-asx-suffix.asx");
    // A binary file named .asx must fail with a message instead of yielding entries.
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}
