// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe cues, run as a user would run it, on a small file and on the shared corpus of real files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// `status` stays -1 when the command cannot be started or the child did not exit normally.
struct Output {
    int status;
    std::vector<std::string> lines;
};

// Runs the tool through the shell with stderr thrown away and reads all of stdout before pclose,
// so a large output cannot fill the pipe and stall the child. Only the file path is single-quoted;
// `options` goes to the shell as given.
Output ProbeCues(const std::string& options, const fs::path& file)
{
    const std::string command =
        pelmora_test::BinaryPath("tools/pelmora-probe") + " cues " + options + " '" + file.string() + "' 2>/dev/null";
    Output out{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    const int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    // getline drops each newline and gives no empty last entry for trailing output, so `lines`
    // holds one entry per printed cue.
    for (std::string line; std::getline(in, line);) out.lines.push_back(line);
    return out;
}

// Each cue prints as start ms, tab, end ms, tab, text. For example 00:00:01.000 becomes 1000 and
// 00:01:00.000 becomes 60000. Line breaks become \N, <i> becomes {\i1} ... {\i0}, the <c.loud>
// class tag is dropped and &amp; is decoded.
TEST(ProbeCues, PrintsWhatThePlayerShows)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    std::ofstream(dir / "styled.vtt") << "WEBVTT\n\nSTYLE\n::cue(.loud) { color: red }\n\n"
                                         "00:00:01.000 --> 00:00:02.500\n<c.loud>Two</c>\n<i>lines</i>\n\n"
                                         "00:01:00.000 --> 00:01:01.000\nThird &amp; last\n";
    const Output out = ProbeCues("", dir / "styled.vtt");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{"1000\t2500\tTwo\\N{\\i1}lines{\\i0}", "60000\t61000\tThird & last"}));
    // FFmpeg alone reads nothing from a file with a STYLE block.
    EXPECT_TRUE(ProbeCues("--untouched", dir / "styled.vtt").lines.empty());
    // A missing file must give a non-zero exit status.
    EXPECT_NE(ProbeCues("", dir / "missing.vtt").status, 0);
    fs::remove_all(dir);
}

// The first cue with text of each corpus file, as the player shows it.
const std::map<std::string, std::string> kFirstCue = {
    {"pysrt_capability_tester.srt", "0\t0\tDon't show this text it may be used to insert hidden data"},
    {"pysrt_empty.srt", "6500\t9000\tAbout 2 months ago I found myself on\\Nthe comment section of YouTube"},
    {"mpv_sub.srt", "0\t1000\tfoo"},
    {"webvtt-py_invalid_timeframe.srt", "500\t7000\tCaption text #1"},
    {"pysubs2_empty_subtitles.srt", "1767460\t1769830\tI'm Liza Minnelli.."},
    {"webvtt-py_cue_tags.vtt", "16500\t18500\tWhen the moon hits your eye"},
    {"webvtt-py_comments.vtt", "135000\t140000\t- Ta en kopp varmt te.\\N- Det är inte varmt."},
    {"webvtt-py_invalid_timeframe_in_cue_text.vtt", "500\t7000\tCaption text #1"},
    {"libass-tests_aegisub-format-tests.ass",
     "0\t5000\tThis is a test of the ASS format and some basic features in it."},
    {"libass-tests_efont.ass", "0\t5000\tA"},
    {"libass-tests_shiftjis.ass", "0\t114410\t君の隣でずっと変わらずに護るだろう"},
    {"pysubs2_ASS_WITH_SHORT_MINUTES_SECONDS_REF.ass",
     "40\t4000\t{\\k100}{\\k33}SUN{\\k4}{\\k42}DAY {\\k4}{\\k38}MON{\\k4}{\\k29}DAY {\\k4}{\\k33}CHU-{\\k4}{\\k21}CHU "
     "{\\k4}{\\k21}TUES{\\k4}{\\k50}DAY"},
    {"libass-tests_ssa-alpha.ass", "0\t1000\t{\\xshad50}W"},
    {"pysubs2_HEX_COLOR_IN_SSA.ssa", "90300\t95300\t-脫逃-"},
    {"mpv_img_sub.idx", "0\t989\t[bitmap]"},
    {"mpv_img_sub.sub", "0\t989\t[bitmap]"},
};

// Cue counts that differ from the manifest's, with the reason.
const std::map<std::string, int> kShownCount = {
    // Cues 393 and 394 are the same empty cue twice; FFmpeg merges exact duplicates, which would
    // otherwise stack the same text twice on screen.
    {"pysubs2_empty_subtitles.srt", 2},
};

TEST(ProbeCues, CorpusFilesGiveTheirCues)
{
    const std::string corpus = pelmora_test::CorpusDir();
    const fs::path dir = corpus.empty() ? fs::path() : fs::path(corpus) / "subtitles";
    // The corpus is optional, so the test skips rather than fails when it or its manifest is
    // absent.
    if (corpus.empty() || !fs::exists(dir / "manifest.tsv")) GTEST_SKIP() << "shared corpus not present";
    std::ifstream manifest(dir / "manifest.tsv");
    std::string line;
    // Skips the header row. Columns used: 0 is the file, 2 is the expected cue count, 5 is what
    // FFmpeg alone reads.
    std::getline(manifest, line);  // file format cues quirk source ffmpeg_5.1_packets ...
    while (std::getline(manifest, line)) {
        std::vector<std::string> col;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');) col.push_back(f);
        // Each manifest row needs at least six tab-separated fields. A row with fewer fields stops
        // the test here, before std::stoi can read past the end of `col`.
        ASSERT_GE(col.size(), 6u) << line;
        const std::string& file = col[0];
        const int cues = std::stoi(col[2]), ffmpegCues = std::stoi(col[5]);
        const Output out = ProbeCues("", dir / file);
        EXPECT_EQ(out.status, 0) << file;
        const auto shown = kShownCount.find(file);
        // The expected count is the manifest's unless kShownCount gives an override.
        // pysubs2_empty_subtitles.srt, for example, expects 2 lines.
        EXPECT_EQ(static_cast<int>(out.lines.size()), shown == kShownCount.end() ? cues : shown->second) << file;
        if (const auto first = kFirstCue.find(file); first != kFirstCue.end()) {
            std::string firstWithText;
            for (const std::string& l : out.lines) {
                // A line ending in a tab has empty text, as in "0\t0\t", and is passed over when
                // looking for the first cue with text.
                if (!l.empty() && l.back() != '\t') {
                    firstWithText = l;
                    break;
                }
            }
            EXPECT_EQ(firstWithText, first->second) << file;
        }
        // Files FFmpeg reads whole are read as before.
        if (ffmpegCues == cues) {
            // The --untouched output is compared only when the manifest says FFmpeg reads every
            // cue. Otherwise the two outputs are expected to differ.
            EXPECT_EQ(ProbeCues("--untouched", dir / file).lines, out.lines) << file;
        }
    }
}

}  // namespace
