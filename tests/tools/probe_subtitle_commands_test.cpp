// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe tracks, subtitles and charset, run as a user would run them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// `status` is -1 when the shell cannot be started or the tool did not exit normally.
struct Output {
    int status;
    std::string text;
};

// `args` goes to the shell unchanged, so callers wrap paths with Quote(). stderr is discarded.
Output Probe(const std::string& args)
{
    const std::string command = pelmora_test::BinaryPath("tools/pelmora-probe") + " " + args + " 2>/dev/null";
    Output out{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.text.append(buf, n);
    const int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Quote(const fs::path& p)
{
    return "'" + p.string() + "'";
}

// A single SRT cue from 1 s to 2 s, reused as the content of every subtitle file in these tests.
const char* const kSrt = "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n";

TEST(ProbeSubtitleCommands, TracksListsStreamsThenFoundFiles)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    // A symlink puts the fixture in a fresh folder, so that multi.fr.srt beside it is the only
    // subtitle file to be found.
    fs::create_symlink(pelmora_test::Fixture("multi.mkv"), dir / "multi.mkv");
    std::ofstream(dir / "multi.fr.srt") << kSrt;
    const Output out = Probe("tracks " + Quote(dir / "multi.mkv"));
    EXPECT_EQ(out.status, 0);
    // The container's five streams come first, then the file found beside it. That file is
    // numbered on as 5, has 0 in the third column and is labelled with its file name.
    EXPECT_EQ(out.text,
              "video\t0\t0\tTrack 1\n"
              "audio\t1\t1\tTrack 1 [English]\n"
              "audio\t2\t2\tTrack 2 [German]\n"
              "subtitle\t3\t3\tTrack 1 [English]\n"
              "subtitle\t4\t4\tTrack 2 [German]\n"
              "subtitle\t5\t0\tTrack 3 [multi.fr.srt]\n");
    EXPECT_NE(Probe("tracks " + Quote(dir / "missing.mkv")).status, 0);
    fs::remove_all(dir);
}

TEST(ProbeSubtitleCommands, SubtitlesMarksTheChosenFile)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    fs::create_symlink(pelmora_test::Fixture("small.mp4"), dir / "movie.mp4");
    fs::create_directories(dir / "Subs");
    std::ofstream(dir / "Subs" / "movie.en.srt") << kSrt;
    std::ofstream(dir / "movie.srt") << kSrt;
    std::ofstream(dir / "other.txt") << kSrt;
    const Output out = Probe("subtitles " + Quote(dir / "movie.mp4"));
    EXPECT_EQ(out.status, 0);
    // movie.srt beside the video is marked "* " and listed before Subs/movie.en.srt, which is
    // indented by two spaces. other.txt does not appear in the output.
    EXPECT_EQ(out.text, "* " + (dir / "movie.srt").string() + "\n  " + (dir / "Subs" / "movie.en.srt").string() + "\n");
    fs::remove_all(dir);
}

TEST(ProbeSubtitleCommands, CharsetPrintsTheNameHandedToTheDecoder)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    // The cue text is non-UTF-8 bytes that the tool must name WINDOWS-1251.
    std::ofstream(dir / "cyr.srt", std::ios::binary)
        << "1\n00:00:01,000 --> 00:00:02,000\n\xcf\xf0\xe8\xe2\xe5\xf2, \xea\xe0\xea \xe4\xe5\xeb\xe0? "
           "\xc2\xf1\xb8 \xf5\xee\xf0\xee\xf8\xee, \xf1\xef\xe0\xf1\xe8\xe1\xee.\n\n";
    // A file that starts with the UTF-8 byte-order mark is expected to print an empty line and
    // exit 0.
    std::ofstream(dir / "bom.srt", std::ios::binary) << "\xEF\xBB\xBF" << kSrt;
    EXPECT_EQ(Probe("charset " + Quote(dir / "cyr.srt")).text, "WINDOWS-1251\n");
    const Output bom = Probe("charset " + Quote(dir / "bom.srt"));
    EXPECT_EQ(bom.status, 0);
    EXPECT_EQ(bom.text, "\n");
    EXPECT_NE(Probe("charset " + Quote(dir / "missing.srt")).status, 0);
    fs::remove_all(dir);
}

}  // namespace
