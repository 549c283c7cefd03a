// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/subtitle_search.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/subtitle_search_patterns.h"
#include "engine_harness.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

// Each row pairs a stem with the season, episode and disc AnalyseStem must report, with -1 for a
// number the stem lacks. "Show.E07.HDTV" has no season token yet expects season 1, and
// "Movie.Title.2010" expects no numbers, so a year is not taken as an episode.
TEST(SubtitleSearchNames, StemAnalysis)
{
    const struct {
        const char* stem;
        int season, episode, disc;
    } rows[] = {
        {"Show.S02E05.720p", 2, 5, -1},
        {"Show.S02E04", 2, 4, -1},
        {"Show.Name.S02E05.720p.HDTV.x264-GROUP", 2, 5, -1},
        {"Show.1x02.HDTV", 1, 2, -1},
        {"Show.E07.HDTV", 1, 7, -1},
        {"Movie.CD2", -1, -1, 2},
        {"Movie.Title.2010.1080p.BluRay", -1, -1, -1},
        {"Movie", -1, -1, -1},
        {"Show - 02x05 - The Title.720p.HDTV.English.orig.Addic7ed.com", 2, 5, -1},
    };
    // Each expectation streams the stem so that a failing row names itself.
    for (const auto& r : rows) {
        const StemNumbers n = AnalyseStem(r.stem);
        EXPECT_EQ(n.season, r.season) << r.stem;
        EXPECT_EQ(n.episode, r.episode) << r.stem;
        EXPECT_EQ(n.disc, r.disc) << r.stem;
    }
}

// StemOf drops the folder and the last extension: a name that is only an extension gives an empty
// stem, and a name with no dot is kept whole. FolderOf of a file at the root gives "/" rather than
// an empty string.
TEST(SubtitleSearchNames, StemAndFolder)
{
    EXPECT_EQ(StemOf("/a/b/Movie.Title.mkv"), "Movie.Title");
    EXPECT_EQ(StemOf("/a/b/.srt"), "");
    EXPECT_EQ(StemOf("noext"), "noext");
    EXPECT_EQ(FolderOf("/a/b/m.mkv"), "/a/b");
    EXPECT_EQ(FolderOf("/m.mkv"), "/");
}

// One-cue SRT and ASS bodies. The layout test expects each file holding either of them to expose
// exactly one stream.
const char* const kSrt = "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n";
const char* const kAss =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Default,Hi\n";

struct Layout {
    const char* name;
    const char* media;               // relative to the temp folder
    // Only ".ass" and ".ss" endings pick other contents. So "movie.txt" and an extensionless
    // "movie" hold SRT text yet are expected unfound, which means the name, not the contents,
    // excludes them.
    std::vector<const char*> files;  // relative; ".ass" files get ASS text, "junk" files junk, others SRT
    // The cases use 1 by default, 2 in ResemblingPathMode, and 3 in ExactNameMode and NoMatch.
    int mode = 1;
    const char* languages = "";
    // The entries are comma-separated and relative to the media's folder. ConfiguredPaths also
    // mixes in a folder that does not exist and a "../" entry.
    const char* folders = ".\\.,.\\Subtitles,.\\Subs";
    // Passed as the second argument of FindExternalSubtitles. With preferExternal false, a found
    // file is still listed but none is chosen.
    bool hadSubtitles = false;
    bool preferExternal = true;
    std::vector<std::string> found;  // relative paths, in scan order
    const char* chosen = nullptr;    // relative path, or none
};

// PrintTo lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.name;
}

std::vector<Layout> Layouts()
{
    // These expectations pin down the search's rules. Folders are scanned in configured order, so
    // Subtitles/other.srt precedes Subs/movie.srt, and Deep/x is never reached. When two files
    // rank equally the later one wins: "en" and "eng" both match "eng", and ConfiguredPaths picks
    // elsewhere/movie.srt. A stem match beats a later non-matching name. In ExactNameMode,
    // "Movie.Directors.Cut.srt" is listed but the exact "Movie.srt" is chosen.
    return {
        {"SameName",
         "movie.mkv",
         {"movie.srt", "notes.txt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"movie.srt"},
         "movie.srt"},
        {"NameAndLanguage",
         "movie.mkv",
         {"movie.en.srt", "movie.eng.srt", "movie.tur.srt"},
         1,
         "tur,eng",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"movie.en.srt", "movie.eng.srt", "movie.tur.srt"},
         "movie.tur.srt"},
        {"LaterOfEqualLanguages",
         "movie.mkv",
         {"movie.en.srt", "movie.eng.srt"},
         1,
         "eng",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"movie.en.srt", "movie.eng.srt"},
         "movie.eng.srt"},
        {"LanguageByName",
         "movie.mkv",
         {"movie.English.srt", "movie.French.srt"},
         1,
         "French",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"movie.English.srt", "movie.French.srt"},
         "movie.French.srt"},
        {"SubsAndSubtitlesFolders",
         "movie.mkv",
         {"Subs/movie.srt", "Subtitles/other.srt", "Deep/x/movie.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Subtitles/other.srt", "Subs/movie.srt"},
         "Subs/movie.srt"},
        {"ConfiguredPaths",
         "v/movie.mkv",
         {"v/mine/movie.srt", "elsewhere/movie.srt"},
         1,
         "",
         ".\\mine,.\\missing,../elsewhere",
         false,
         true,
         {"v/mine/movie.srt", "elsewhere/movie.srt"},
         "elsewhere/movie.srt"},
        {"OtherExtensions",
         "movie.mkv",
         {"movie.ass", "movie.txt", "movie.ss", "movie"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"movie.ass"},
         "movie.ass"},
        {"SeasonAndEpisode",
         "Show.S02E05.720p.mkv",
         {"Subtitles/Show.S02E04.srt", "Subtitles/Show.S02E05.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Subtitles/Show.S02E04.srt", "Subtitles/Show.S02E05.srt"},
         "Subtitles/Show.S02E05.srt"},
        // Regression: a stem ending in its episode or disc token was not analysed, so the later
        // file won by name instead.
        {"EpisodeBeforeLaterName",
         "Show.S02E05.720p.mkv",
         {"Show.S02E05.srt", "Show.S02E06.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Show.S02E05.srt", "Show.S02E06.srt"},
         "Show.S02E05.srt"},
        {"DiscBeforeLaterName",
         "Movie.CD1.avi",
         {"Movie.CD1.srt", "Movie.CD2.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Movie.CD1.srt", "Movie.CD2.srt"},
         "Movie.CD1.srt"},
        {"Disc",
         "Movie.CD2.avi",
         {"Movie.CD1.srt", "Movie.CD2.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Movie.CD1.srt", "Movie.CD2.srt"},
         "Movie.CD2.srt"},
        {"ExactNameMode",
         "Movie.mkv",
         {"Movie.srt", "Movie.Directors.Cut.srt", "Other.srt"},
         3,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Movie.Directors.Cut.srt", "Movie.srt"},
         "Movie.srt"},
        {"ResemblingPathMode",
         "The.Film.2010.mkv",
         {"Film.srt", "Other.srt"},
         2,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         false,
         true,
         {"Film.srt"},
         "Film.srt"},
        {"NoMatch", "movie.mkv", {"Other.srt"}, 3, "", ".\\.,.\\Subtitles,.\\Subs", false, true, {}, nullptr},
        {"EmbeddedKeptWhenExternalNotPreferred",
         "movie.mkv",
         {"movie.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         true,
         false,
         {"movie.srt"},
         nullptr},
        {"EmbeddedReplacedWhenExternalPreferred",
         "movie.mkv",
         {"movie.srt"},
         1,
         "",
         ".\\.,.\\Subtitles,.\\Subs",
         true,
         true,
         {"movie.srt"},
         "movie.srt"},
    };
}

class SubtitleSearchLayouts : public testing::TestWithParam<Layout> {};

TEST_P(SubtitleSearchLayouts, FindsAndChooses)
{
    const Layout& l = GetParam();
    const fs::path dir = pelmora_test::MakeTempDir();
    for (const char* f : l.files) {
        // Nested entries such as "Subs/movie.srt" need their folders made first.
        fs::create_directories((dir / f).parent_path());
        const std::string name = f;
        std::ofstream(dir / f) << (name.ends_with(".ass") ? kAss : name.ends_with(".ss") ? "\x01\x02 junk" : kSrt);
    }
    fs::create_directories((dir / l.media).parent_path());
    // The media file only has to exist for its path to be used, so its contents are not a real
    // video.
    std::ofstream(dir / l.media) << "not really a video";

    SubtitleSearchOptions options;
    options.inputPath = (dir / l.media).string();
    options.mode = l.mode;
    options.preferredLanguages = l.languages;
    options.folders = l.folders;
    options.preferExternal = l.preferExternal;
    SubtitleSearchResult result;
    // A null abort flag means the search cannot be cancelled, and 0 is its success code.
    ASSERT_EQ(FindExternalSubtitles(options, l.hadSubtitles, nullptr, &result), 0);

    std::vector<std::string> found;
    for (const FoundSubtitleFile& f : result.files) {
        // Paths are compared relative to the temp folder so that the expectations do not depend on
        // where MakeTempDir puts it.
        found.push_back(fs::relative(f.path, dir).string());
        ASSERT_EQ(f.streams.size(), 1u);
        EXPECT_EQ(f.streams[0].mediaType, 3);
    }
    EXPECT_EQ(found, l.found);
    if (l.chosen) {
        ASSERT_GE(result.chosenFile, 0);
        EXPECT_EQ(fs::relative(result.files[result.chosenFile].path, dir).string(), l.chosen);
        EXPECT_EQ(result.chosenEntry, result.chosenFile);  // one stream per file here
    } else {
        // -1 covers both no file found and embedded subtitles being kept.
        EXPECT_EQ(result.chosenFile, -1);
    }
    fs::remove_all(dir);
}

// The test name comes from Layout::name, so each case name must be unique and made only of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Folders, SubtitleSearchLayouts, testing::ValuesIn(Layouts()),
                         [](const testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// The same options and result are reused across calls, each changing one field. An empty folder
// list and an empty extension list each return -1 before any scan, and an abort flag already set
// returns 1.
TEST(SubtitleSearch, EmptyListsFailAndAbortStops)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    std::ofstream(dir / "movie.srt") << kSrt;
    SubtitleSearchOptions options;
    options.inputPath = (dir / "movie.mkv").string();
    SubtitleSearchResult result;
    options.folders = "";
    EXPECT_EQ(FindExternalSubtitles(options, false, nullptr, &result), -1);
    // With one folder and the "srt" extension, the unaborted run returns 0 and chooses the only
    // file, movie.srt.
    options.folders = ".";
    options.extensions = "";
    EXPECT_EQ(FindExternalSubtitles(options, false, nullptr, &result), -1);
    options.extensions = "srt";
    std::atomic<bool> abort{true};
    EXPECT_EQ(FindExternalSubtitles(options, false, &abort, &result), 1);
    abort = false;
    EXPECT_EQ(FindExternalSubtitles(options, false, &abort, &result), 0);
    EXPECT_EQ(result.chosenFile, 0);
    fs::remove_all(dir);
}

TEST(SubtitleSearch, FolderThatCannotBeReadFailsTheSearch)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    // A directory symlink pointing at itself, so its status lookup fails. The search must fail
    // with -1 instead of skipping that folder, even though movie.srt sits beside the media.
    fs::create_directory_symlink(dir / "Subs", dir / "Subs");  // a loop: its status cannot be read
    std::ofstream(dir / "movie.srt") << kSrt;
    SubtitleSearchOptions options;
    options.inputPath = (dir / "movie.mkv").string();
    SubtitleSearchResult result;
    EXPECT_EQ(FindExternalSubtitles(options, false, nullptr, &result), -1);
    fs::remove_all(dir);
}

TEST(SubtitleSearch, FifoNamedLikeASubtitleIsSkippedAndRefused)
{
    pelmora_test::SdlSession sdl;
    const fs::path dir = pelmora_test::MakeTempDir();
    std::ofstream(dir / "movie.srt") << kSrt;
    SubtitleSearchOptions options;
    options.inputPath = (dir / "movie.mkv").string();
    SubtitleSearchResult result;
    // -2 is never returned by the search, so it shows whether the callback ran at all.
    int ret = -2;
    // The search must return 0 and list only the regular movie.srt, leaving out movie.en.srt
    // although its name matches the media.
    EXPECT_TRUE(pelmora_test::EndsBeforeFifoIsWritten(
        (dir / "movie.en.srt").string(), [&] { ret = FindExternalSubtitles(options, false, nullptr, &result); }));
    EXPECT_EQ(ret, 0);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].path, (dir / "movie.srt").string());

    // Opened by name (a dropped file, the command line), it fails at once.
    EngineHarness h(sdl.window);
    // The engine is brought to the playing state before a subtitle is opened into it. This checks
    // the by-name path, which bypasses the folder search.
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    int opened = 0;
    EXPECT_TRUE(pelmora_test::EndsBeforeFifoIsWritten((dir / "piped.srt").string(), [&] {
        opened = h.engine->OpenExternalSubtitle((dir / "piped.srt").string(), -1, -1);
    }));
    // Opening the FIFO by name must return a negative code rather than reading from it.
    EXPECT_LT(opened, 0);
    fs::remove_all(dir);
}

// Regression: a name made of separator runs backtracked for half a minute in the release patterns.
TEST(SubtitleSearchNames, SeparatorRunsStayQuick)
{
    // This builds a 250-character stem of alternating "-(" pairs with no season token. The -1
    // result is incidental: the test guards against AnalyseStem taking far too long on such input.
    std::string stem;
    while (stem.size() < 250) stem += "-(";
    EXPECT_EQ(AnalyseStem(stem).season, -1);
}

}  // namespace
