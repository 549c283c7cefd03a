// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe thumbnail, run as a script would: the preview's size, its colours, and no picture
// where there is none to make.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// `status` is -1 when the shell cannot be started or the command did not exit normally.
struct Output {
    int status;
    std::string text;
};

Output Shell(const std::string& command)
{
    Output out{-1, {}};
    // The redirect is added at the end of the whole command. In a pipeline it therefore silences
    // only the last program.
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.text.append(buf, n);
    const int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Probe()
{
    // The binary path is single-quoted so the shell reads it as one word.
    return "'" + pelmora_test::BinaryPath("tools/pelmora-probe") + "'";
}

// The RGB of the picture's centre, read back with the ffmpeg command.
std::string CentreRgb(const fs::path& png, int width, int height)
{
    // crop=1:1:x:y keeps one pixel at (width/2, height/2), for example (240, 180) for 480x360.
    // rgb24 rawvideo then gives exactly three bytes.
    const Output out =
        Shell("ffmpeg -nostdin -v error -i '" + png.string() + "' -vf crop=1:1:" + std::to_string(width / 2) + ":" +
              std::to_string(height / 2) + " -f rawvideo -pix_fmt rgb24 -");
    // Any other output length, such as a failed ffmpeg run, returns "?" and fails the comparison.
    if (out.text.size() != 3) return "?";
    // A channel above 160 counts as lit, so a pure red pixel reads "R--".
    const auto c = [&](int i) { return static_cast<unsigned char>(out.text[i]) > 160; };
    return std::string(c(0) ? "R" : "-") + (c(1) ? "G" : "-") + (c(2) ? "B" : "-");
}

class ProbeThumbnail : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(pelmora_test::BinaryPath("tools/pelmora-probe"))) GTEST_SKIP() << "pelmora-probe is not built";
    }
    // A new folder is made for each test by the member initializer, which runs before SetUp, even
    // when the test is skipped. The folder is not removed.
    const fs::path dir = pelmora_test::MakeTempDir();
};

TEST_F(ProbeThumbnail, ScalesTo480WideBeforeTurningUpright)
{
    const struct {
        const char* fixture;
        const char* size;
    } cases[] = {{"hd1080.mp4", "480x270\n"}, {"hd1080_rotated.mp4", "270x480\n"}};
    for (const auto& c : cases) {
        const fs::path out = dir / (std::string(c.fixture) + ".png");
        const Output o =
            Shell(Probe() + " thumbnail '" + pelmora_test::Fixture(c.fixture) + "' 0.5 '" + out.string() + "'");
        EXPECT_EQ(o.status, 0) << c.fixture;
        EXPECT_EQ(o.text, c.size) << c.fixture;
        EXPECT_TRUE(fs::exists(out)) << c.fixture;
    }
}

TEST_F(ProbeThumbnail, ShowsTheColourOfTheAskedSecond)
{
    const struct {
        const char* seconds;
        const char* rgb;
    } cases[] = {{"0.4", "R--"}, {"1.5", "-G-"}, {"2.7", "--B"}, {"3.2", "RG-"}, {"4.8", "R-B"}};
    for (const auto& c : cases) {
        const fs::path out = dir / (std::string(c.seconds) + ".png");
        const Output o = Shell(Probe() + " thumbnail '" + pelmora_test::Fixture("colours.mp4") + "' " + c.seconds +
                               " '" + out.string() + "'");
        ASSERT_EQ(o.status, 0) << c.seconds;
        EXPECT_EQ(o.text, "480x360\n");
        EXPECT_EQ(CentreRgb(out, 480, 360), c.rgb) << c.seconds;
    }
}

TEST_F(ProbeThumbnail, NoPictureAfterTheEndNorForALiveInput)
{
    const fs::path out = dir / "none.png";
    // Asking for second 9 of colours.mp4 lies past its end. The tool must exit 1, print nothing
    // and write no file.
    Output o = Shell(Probe() + " thumbnail '" + pelmora_test::Fixture("colours.mp4") + "' 9 '" + out.string() + "'");
    EXPECT_EQ(o.status, 1) << "past the end";
    EXPECT_EQ(o.text, "");
    EXPECT_FALSE(fs::exists(out));
    // Read from a pipe, the stream has no duration, as with a live input.
    o = Shell("cat '" + pelmora_test::Fixture("colours.ts") + "' | " + Probe() + " thumbnail pipe:0 1 '" +
              out.string() + "'");
    EXPECT_EQ(o.status, 1) << "live input";
    EXPECT_FALSE(fs::exists(out));
    // A wrong number of arguments exits 2, which sets a bad call apart from the status 1 for
    // having no picture.
    EXPECT_EQ(Shell(Probe() + " thumbnail only-two args").status, 2);
}

}  // namespace
