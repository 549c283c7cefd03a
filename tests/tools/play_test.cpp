// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-play's interface that scripts rely on: exit status and the final stats line.
#include <algorithm>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

struct PlayRun {
    int status = -1;
    std::string out, err;
};

// `wrapper` goes in front of the program (for example a time limit).
PlayRun Play(const std::string& args, const std::string& wrapper = "")
{
    std::string player = pelmora_test::BinaryPath("tools/pelmora-play");
    std::string err_file = pelmora_test::MakeTempDir() + "/stderr";
    PlayRun run;
    // The dummy video driver keeps Mesa, and its leaks under the sanitizer build, out of the child.
    std::string command = "SDL_VIDEODRIVER=dummy " + wrapper + " '" + player + "' " + args + " 2>'" + err_file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(err_file).rdbuf();
    run.err = err.str();
    return run;
}

std::string LastLine(const std::string& text)
{
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

const std::regex kStats(
    R"(stats: shown=(\d+) dropped=(\d+) max_av_ms=[0-9.]+ first_picture_ms=[0-9.]+ seek_ms=([0-9.]+) duration_s=([0-9.]+))");

// The report's closing lines, in their order: first picture, sound, lateness of pictures, |A-V| spread, stats.
const std::regex kReport(R"((^|\n)start: first_picture_at=[0-9.]+\n)"
                         R"(audio: played_s=[0-9.]+\n)"
                         R"(timing: late_mean_ms=[0-9.]+ late_p95_ms=[0-9.]+ late_max_ms=[0-9.]+\n)"
                         R"(av: mean_ms=[0-9.]+ p95_ms=\d+ steady_max_ms=[0-9.]+ dropped_early=\d+\n)"
                         R"(stats: [^\n]*\n$)");

class PlayToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::ifstream(pelmora_test::BinaryPath("tools/pelmora-play")).good())
            GTEST_SKIP() << "pelmora-play is not built";
    }
};

TEST_F(PlayToolTest, PlaysToTheEndAndReportsStats)
{
    PlayRun run = Play("--no-display --start 2 --seek-after 2.5:1 '" + pelmora_test::Fixture("small.mp4") + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    std::smatch m;
    std::string last = LastLine(run.out);
    ASSERT_TRUE(std::regex_match(last, m, kStats)) << last;
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_GT(std::stod(m[3]), 0.0);  // a seek was made
    EXPECT_GT(std::stod(m[4]), 2.0);  // 0.5 s, then back to 1 s and on to 4 s
    EXPECT_TRUE(std::regex_search(run.out, kReport)) << run.out;
}

TEST_F(PlayToolTest, FailingInputExitsNonZeroWithTheError)
{
    PlayRun run = Play("--no-display '" + pelmora_test::Fixture("missing.mp4") + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    EXPECT_TRUE(std::regex_match(LastLine(run.out), kStats)) << run.out;
}

TEST_F(PlayToolTest, RejectsBadArguments)
{
    EXPECT_EQ(Play("--speed").status, 2);
    EXPECT_EQ(Play("--seek-after 3 x.mp4").status, 2);
    EXPECT_EQ(Play("").status, 2);
    EXPECT_EQ(Play("--size 960 x.mp4").status, 2);
    EXPECT_EQ(Play("--size 0x540 x.mp4").status, 2);
    for (const char* bad : {"--ab-loop 3 x.mp4", "--ab-loop -1:2 x.mp4", "--audio-delay 10001 x.mp4",
                            "--deinterlace yes x.mp4", "--tonemap auto x.mp4", "--secondary-sub -1 x.mp4"})
        EXPECT_EQ(Play(bad).status, 2) << bad;
}

// The feature options reach the engine: a loop keeps the 4 s clip playing past its end (the time
// limit ends it), and with a delayed sound the av line measures a small offset, against the
// shifted target.
TEST_F(PlayToolTest, FeatureOptionsReachTheEngine)
{
    const std::string clip = " '" + pelmora_test::Fixture("small.mp4") + "'";
    EXPECT_EQ(Play("--no-display --ab-loop 0.5:1.5" + clip, "timeout 8").status, 124);
    PlayRun run =
        Play("--no-display --audio-delay 300 --deinterlace off --normalize --tonemap off --at 2.5:quit" + clip);
    EXPECT_EQ(run.status, 0) << run.err;
    std::smatch m;
    const std::regex av(R"(av: mean_ms=([0-9.]+) )");
    ASSERT_TRUE(std::regex_search(run.out, m, av)) << run.out;
    EXPECT_LT(std::stod(m[1]), 80.0);
}

// The libraries a program names, in the order the dynamic loader searches them.
std::vector<std::string> NeededLibraries(const std::string& program)
{
    std::vector<std::string> needed;
    FILE* pipe = popen(("readelf -d '" + program + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return needed;
    char line[512];
    const std::string marker = "Shared library: [";
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        const size_t at = text.find(marker);
        if (at != std::string::npos)
            needed.push_back(text.substr(at + marker.size(), text.find(']', at) - at - marker.size()));
    }
    pclose(pipe);
    return needed;
}

// Guards against start-up loading the capture library (both programs) and the filters' library (the main
// window: it loads them beside building the window) before main again, and against losing the lookup order
// that puts the C library first.
TEST(ProgramLinks, RarelyUsedLibrariesLoadOnDemandAndTheCLibraryIsSearchedFirst)
{
    const struct {
        const char* program;
        std::vector<std::string> notNeeded;
    } programs[] = {{"tools/pelmora-play", {"libavdevice."}}, {"pelmora", {"libavdevice.", "libavfilter."}}};
    int checked = 0;
    for (const auto& [program, notNeeded] : programs) {
        const std::string path = pelmora_test::BinaryPath(program);
        if (!std::ifstream(path).good()) continue;
        const std::vector<std::string> needed = NeededLibraries(path);
        ASSERT_FALSE(needed.empty()) << path;
        // A sanitizer build puts its runtime first and keeps the linker's order.
        const bool sanitized = std::any_of(needed.begin(), needed.end(), [](const std::string& lib) {
            return lib.rfind("libasan.", 0) == 0 || lib.rfind("libtsan.", 0) == 0;
        });
        if (!sanitized) {
            EXPECT_EQ(needed.front(), "libc.so.6") << path;
        }
        for (const std::string& lib : needed)
            for (const std::string& prefix : notNeeded) EXPECT_NE(lib.rfind(prefix, 0), 0u) << path << ": " << lib;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no program is built";
}

}  // namespace
