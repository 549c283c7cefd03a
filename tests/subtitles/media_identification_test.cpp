// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "subtitles/media_identification.h"
#include "support/test_support.h"

namespace {

// Checks how media names and files are turned into SubtitleInfo records, how the two content
// hashes are computed and how candidates are scored. IdentifyName fills fields from a path alone,
// while Identify also reads the file's size and an .nfo with the same stem, and leaves the record
// alone when the path is not a readable file. The hashes read bytes either from the identified
// file or from a MediaReader attached to the record, and both routes must give the same text.
// Score compares a media record with a candidate, and the tests show -1 as "unknown" for numbers
// and empty text for tags not found.
struct NameCase {
    const char* path;
    const char* title;
    int season;
    int episode;
    int year;
    const char* episodeToken;
    const char* resolution;
    const char* source;
    const char* audioCodec;
    const char* videoCodec;
    const char* releaseGroup;
};

}  // namespace

// Each row is parsed into a fresh SubtitleInfo, so no field carries over between cases. The rows
// also pin down the fallbacks: "205" reads as season 2, episode 5; "102", "E07" and "Part.3" put a
// lone episode in season 1; and with no "-GROUP" suffix the last tag ("BluRay") becomes the
// release group while source stays empty.
TEST(MediaIdentification, NamesFromRealWorldStyleFiles)
{
    const NameCase table[] = {
        {"C:/Videos/Show.Name.S02E05.720p.HDTV.x264-GROUP.mkv", "Show Name", 2, 5, -1, "S02E05", "720p", "HDTV", "",
         "x264", "GROUP"},
        {"C:/Movies/Movie.Title.2010.1080p.BluRay.mkv", "Movie Title", -1, -1, 2010, "", "1080p", "", "", "", "BluRay"},
        {"/home/u/Videos/Show.Name.2x05.HDTV.XviD-LOL.avi", "Show Name", 2, 5, -1, "2x05", "", "HDTV", "", "XviD",
         "LOL"},
        {"/media/tv/Show Name - 205 - Pilot.mkv", "Show Name", 2, 5, -1, "205", "", "", "", "", ""},
        {"/v/The.Office.US.S03E07.REPACK.WEB-DL.AAC.H.264-NTb.mp4", "The Office", 3, 7, -1, "S03E07", "", "WEB-DL",
         "AAC", "H.264", "NTb"},
        {"/v/Some.Movie.1999.PROPER.DVDRip.AC3.XviD-GRP.avi", "Some Movie", -1, -1, 1999, "", "", "DVDRip", "AC3",
         "XviD", "GRP"},
        // Without a release group after the tags only the short pattern matches.
        {"/v/Series.2019.S01E02.E03.720p.mkv", "Series", 1, 2, 2019, "S01E02.E03", "", "", "", "", ""},
        {"/v/Show.E07.mkv", "Show", 1, 7, -1, "E07", "", "", "", "", ""},
        {"/v/Show.102.mkv", "Show", 1, 2, -1, "102", "", "", "", "", ""},
        {"/v/Documentary.Part.3.mkv", "Documentary", 1, 3, -1, "Part.3", "", "", "", "", ""},
        {"/v/holiday_video.mp4", "holiday video mp4", -1, -1, -1, "", "", "", "", "", ""},
    };
    for (const NameCase& c : table) {
        SubtitleInfo info;
        IdentifyName(info, c.path);
        // The trace is set after parsing but before the checks, so each failed EXPECT names the
        // path of its row.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.season, c.season);
        EXPECT_EQ(info.episode, c.episode);
        EXPECT_EQ(info.year, c.year);
        EXPECT_EQ(info.episodeToken, c.episodeToken);
        EXPECT_EQ(info.resolution, c.resolution);
        EXPECT_EQ(info.source, c.source);
        EXPECT_EQ(info.audioCodec, c.audioCodec);
        EXPECT_EQ(info.videoCodec, c.videoCodec);
        EXPECT_EQ(info.releaseGroup, c.releaseGroup);
    }
}

TEST(MediaIdentification, SubtitleSiteNamesDiscsAndHearingImpairedMarks)
{
    SubtitleInfo site;
    // The " - " separators split the title part, the "01x02" token and the episode title. The
    // dotted tail after them supplies the group, the language name and the HI mark, and "(2019)"
    // and "US" are taken out of the title.
    IdentifyName(site, "/subs/Show Name US (2019) - 01x02 - The Pilot.LOL.English.HI.updated.Addic7ed.com.srt");
    EXPECT_EQ(site.title, "Show Name");
    EXPECT_EQ(site.country, "US");
    EXPECT_EQ(site.year, 2019);
    EXPECT_EQ(site.season, 1);
    EXPECT_EQ(site.episode, 2);
    EXPECT_EQ(site.episodeTitle, "The Pilot");
    EXPECT_EQ(site.releaseGroup, "LOL");
    EXPECT_EQ(site.languageName, "English");
    EXPECT_EQ(site.hearingImpaired, 1);

    SubtitleInfo disc;
    IdentifyName(disc, "/m/Long.Movie.1998.CD2.DVDRip.XviD-GRP.avi");
    EXPECT_EQ(disc.cdNumber, 2);
    EXPECT_EQ(disc.year, 1998);

    // The HI mark counts in a .srt name but not in a .mkv name, where hearingImpaired keeps its
    // unknown value of -1.
    SubtitleInfo hi;
    IdentifyName(hi, "/m/Movie.Title.HI.srt");
    EXPECT_EQ(hi.hearingImpaired, 1);
    SubtitleInfo notHi;
    IdentifyName(notHi, "/m/Movie.Title.HI.mkv");
    EXPECT_EQ(notHi.hearingImpaired, -1);

    // The title and season are set before parsing. The expected values show that IdentifyName
    // keeps set fields but still fills empty ones such as resolution.
    SubtitleInfo preset;
    preset.title = "Given Title";
    preset.season = 4;
    IdentifyName(preset, "/v/Show.Name.S02E05.720p.HDTV.x264-GROUP.mkv");
    EXPECT_EQ(preset.title, "Given Title");
    EXPECT_EQ(preset.season, 4);
    EXPECT_EQ(preset.episode, -1);  // season and episode come from the token only when both are unknown
    EXPECT_EQ(preset.resolution, "720p");
}

TEST(MediaIdentification, LongAndOddNamesEndWithoutCrashing)
{
    // Guards against long separator runs keeping the matcher busy for minutes.
    std::string longPath = "/";
    // This builds 60 folder levels, then a 300-letter name and a run of 300 dots before the
    // resolution tag. The test only needs IdentifyName to return with some title.
    for (int i = 0; i < 60; ++i) longPath += "Folder.Name." + std::to_string(i) + "/";
    longPath += std::string(300, 'a') + ".S01E01." + std::string(300, '.') + "720p.mkv";
    SubtitleInfo info;
    IdentifyName(info, longPath);
    EXPECT_FALSE(info.title.empty());
    SubtitleInfo odd;
    // Empty and separator-only input have no expected fields; the calls only have to return. The
    // same record is reused for both calls.
    IdentifyName(odd, "");
    IdentifyName(odd, "/....---___   ");
}

TEST(MediaIdentification, IdentifyReadsTheFileAndItsNfo)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string media = dir + "/Movie.Title.2010.1080p.BluRay.mkv";
    // The file holds exactly 1234 bytes, so fileSize can be checked against a known count.
    std::ofstream(media, std::ios::binary) << std::string(1234, 'x');
    std::ofstream(dir + "/Movie.Title.2010.1080p.BluRay.nfo") << "See https://www.imdb.com/title/tt0133093/ here\n";

    SubtitleInfo info;
    ASSERT_EQ(Identify(info, media), 0);
    EXPECT_EQ(info.fileSize, 1234);
    EXPECT_EQ(info.mediaPathUtf8, media);
    EXPECT_EQ(info.fileName, "Movie.Title.2010.1080p.BluRay.mkv");
    EXPECT_EQ(info.format, ".mkv");
    // The id is the digit run after "tt" in the .nfo link, kept as text so the leading zero
    // survives.
    EXPECT_EQ(info.movieId, "0133093");
    EXPECT_EQ(info.title, "Movie Title");
    EXPECT_EQ(info.year, 2010);
    EXPECT_EQ(info.resolution, "1080p");
    EXPECT_EQ(info.releaseGroup, "BluRay");

    SubtitleInfo missing;
    missing.title = "unchanged";
    // A missing file returns -1 before anything is written: the preset title stays, and fileSize
    // keeps its default of -1.
    EXPECT_EQ(Identify(missing, dir + "/absent.mkv"), -1);
    EXPECT_EQ(missing.title, "unchanged");
    EXPECT_EQ(missing.fileSize, -1);
    EXPECT_EQ(Identify(missing, dir), -1);  // a folder is not a media file
    std::filesystem::remove_all(dir);
}

TEST(MediaIdentification, OutsideTextOfAnyLengthNeitherCrashesNorBlocks)
{
    // Guards against a matcher that recurses once per character: an .nfo with a link followed by
    // 400,000 digits, a name of 400,000 letters and a title of 400,000 spaces once made it overflow.
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string media = dir + "/Crafted.mkv";
    std::ofstream(media, std::ios::binary) << "media";
    const std::string digits(400000, '7');
    // The .nfo holds one link whose id is 400,000 digits long. The next check expects the whole
    // run to be copied into movieId, with no cut-off.
    std::ofstream(dir + "/Crafted.nfo") << "imdb.com/title/tt" << digits << "\n";
    SubtitleInfo info;
    ASSERT_EQ(Identify(info, media), 0);
    EXPECT_EQ(info.movieId, digits);
    SubtitleInfo named;
    IdentifyName(named, "/media/" + std::string(400000, 'a') + ".S01E02.mkv");
    EXPECT_EQ(named.episode, 2);
    // The expected " x" shows that a run of spaces collapses to one space and that "!" is dropped.
    EXPECT_EQ(NormaliseTitle(std::string(400000, ' ') + "!x"), " x");

    // A FIFO named like the .nfo is not waited on.
    const std::string other = dir + "/Piped.mkv";
    std::ofstream(other, std::ios::binary) << "media";
    SubtitleInfo piped;
    // The .nfo path here is a FIFO that nothing writes to. Identify must still finish, and
    // fileName being set afterwards shows it completed the rest of the identification.
    EXPECT_TRUE(pelmora_test::EndsBeforeFifoIsWritten(dir + "/Piped.nfo", [&] { Identify(piped, other); }));
    EXPECT_EQ(piped.fileName, "Piped.mkv");
    std::filesystem::remove_all(dir);
}

namespace {

// Serves hashing from an in-memory copy of the content, so the reader path can be compared with
// the file path.
class MemoryReader : public MediaReader {
public:
    explicit MemoryReader(std::string data) : m_data(std::move(data)) {}
    int64_t ReadAt(int64_t offset, void* buffer, int64_t size) override
    {
        // An offset equal to the size is allowed and copies nothing (n is 0). A negative offset or
        // one past the end returns -1.
        if (offset < 0 || offset > static_cast<int64_t>(m_data.size())) return -1;
        // This clamps the read to the bytes left. For example, asking for 65536 bytes at offset
        // 60000 of 70000 bytes returns 10000.
        const int64_t n = std::min<int64_t>(size, static_cast<int64_t>(m_data.size()) - offset);
        std::memcpy(buffer, m_data.data() + offset, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string m_data;
};

std::string Ones(std::size_t n)
{
    // Every byte is 1, so every 8-byte word is the same and word order cannot change the sum.
    return std::string(n, '\x01');
}

std::string Mod251(std::size_t n)
{
    std::string s(n, '\0');
    // Bytes cycle through 0..250, and 251 is not a multiple of 8, so the words differ and their
    // order affects the hash.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

}  // namespace

TEST(MediaIdentification, HashesOfKnownContent)
{
    struct HashCase {
        const char* name;
        std::string content;
        const char* openSubtitles;
        const char* subDb;
    };
    // Expected values computed independently (Python: struct + hashlib) from the same contents.
    const HashCase table[] = {
        {"larger than both blocks", Ones(100000), "404040404041c6a0", "4705a0f8eb34acdeed79907bcf8ddd88"},
        {"smaller than a block, partial last word", Ones(1001), "fafafafafafafee3", "28614028738fef50444d5fbceb9f0f95"},
        {"empty", "", "0000000000000000", "0dfbe8aa4c20b52e1b8bf3cb6cbdf193"},
        {"word order", Mod251(200000), "e19d5212c9812cd6", "dd975ac553a53c539180c1d81b2f3edb"},
        {"overlapping blocks", Mod251(70000), "5e14c98a3ffba87d", "80df5dc31dc0001903e21f8dec9bd329"},
    };
    const std::string dir = pelmora_test::MakeTempDir();
    // Each content is hashed twice: once from a file via Identify, and once through a MediaReader
    // with no file at all. Both must match the same expected strings.
    for (const HashCase& c : table) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/media.bin";
        // trunc makes the shared path hold only this case's bytes, even after a longer earlier
        // case.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        SubtitleInfo info;
        ASSERT_EQ(Identify(info, path), 0);
        EXPECT_EQ(FormatOpenSubtitlesHash(OpenSubtitlesHash(info)), c.openSubtitles);
        EXPECT_EQ(SubDBHash(info), c.subDb);

        SubtitleInfo viaReader;
        // Nothing identifies this record, so fileSize is set by hand before the reader is
        // attached.
        viaReader.fileSize = static_cast<int64_t>(c.content.size());
        viaReader.reader = std::make_shared<MemoryReader>(c.content);
        EXPECT_EQ(FormatOpenSubtitlesHash(OpenSubtitlesHash(viaReader)), c.openSubtitles);
        EXPECT_EQ(SubDBHash(viaReader), c.subDb);
    }
    std::filesystem::remove_all(dir);
}

TEST(MediaIdentification, ScoreRanksTheBestMatchFirst)
{
    SubtitleInfo media;
    IdentifyName(media, "/v/Show.Name.S02E05.720p.HDTV.x264-GROUP.mkv");

    SubtitleInfo exact;
    exact.title = "show name";
    exact.season = 2;
    exact.episode = 5;
    exact.resolution = "720P";
    exact.source = "hdtv";
    exact.videoCodec = "x264";
    exact.releaseGroup = "group";
    // Zero matches the preference passed as the third argument to Score, which is what sets bit
    // 16.
    exact.hearingImpaired = 0;
    // 16 base + 3 title + 2 season + 2 episode + 4 release tokens, bit 16 for the wanted HI flag, rank 3.
    EXPECT_EQ(Score(media, exact, 0, 3), (3 << 24) | (1 << 16) | 27);
    // Score also writes its result into the candidate's score field.
    EXPECT_EQ(exact.score, (3 << 24) | (1 << 16) | 27);

    SubtitleInfo wrong;
    wrong.title = "Other Show";
    wrong.season = 1;
    wrong.episode = 5;
    // bad = -1 takes one point from the base, as the sum on the next comment shows.
    wrong.bad = -1;
    wrong.hearingImpaired = -1;
    // 16 − 1 bad − 3 title − 2 season + 2 episode; an unknown HI flag never matches the preference.
    EXPECT_EQ(Score(media, wrong, -1, 0), 12);

    SubtitleInfo untitled;
    SubtitleInfo alsoUntitled;
    // Two empty records have nothing to compare, so only the base of 16 is left.
    EXPECT_EQ(Score(untitled, alsoUntitled, 0, 0), 16);

    // The expected value shows that "and", the colon and the apostrophe are removed and the
    // spacing is kept.
    EXPECT_EQ(NormaliseTitle("Law and Order: SVU's"), "Law Order SVUs");
}
