// SPDX-License-Identifier: GPL-3.0-or-later
// The video-site resolver: address pattern, identifier check and the yt-dlp run (a fake on PATH).
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/video_site_resolver.h"
#include "support/test_support.h"

using namespace MediaPlayer;

// A null id means the address must not match. That covers a foreign host and an id containing a
// space. Query parameters after the id are dropped, and a scheme-relative address still matches.
TEST(VideoSiteTest, MatchesThePageAddresses)
{
    struct Case {
        const char* address;
        const char* id;
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"http://m.youtube.com/watch?v=abc_DEF-12&t=10", "abc_DEF-12"},
        {"//youtu.be/abc123", "abc123"},
        {"https://youtu.be/abc123?si=x", "abc123"},
        {"https://www.youtube.com/embed/xyz", "xyz"},
        {"https://www.youtube.com/v/xyz", "xyz"},
        {"https://example.com/watch?v=abc", nullptr},
        {"https://www.youtube.com/watch?v=a b", nullptr},
    };
    for (const auto& c : cases) {
        auto id = MatchVideoSite(c.address);
        if (c.id) {
            // ASSERT ends the test at the first missed match, so the optional is never
            // dereferenced when empty.
            ASSERT_TRUE(id) << c.address;
            EXPECT_EQ(*id, c.id) << c.address;
        } else {
            EXPECT_FALSE(id) << c.address;
        }
    }
}

TEST(VideoSiteTest, FormatFollowsThePreferences)
{
    VideoSitePreferences prefs;
    // Default preferences ask for the best format. Without the highest resolution, a 720-line cap
    // is tried first, falling back after the slash. With audio only set, the selector asks for
    // capped-bitrate audio instead.
    EXPECT_EQ(VideoSiteResolver::FormatSelector(prefs), "best");
    prefs.highest_resolution = false;
    EXPECT_EQ(VideoSiteResolver::FormatSelector(prefs), "best[height<=720]/best");
    prefs.audio_only = true;
    EXPECT_EQ(VideoSiteResolver::FormatSelector(prefs), "bestaudio[abr<=128]/bestaudio");
}

class FakeYtDlpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PATH holds only the temporary folder, so an installed copy of the program is hidden and
        // only the fake can be found.
        dir = pelmora_test::MakeTempDir();
        // getenv may return null; an empty string is saved then.
        old_path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", dir.c_str(), 1);
    }
    // Restores PATH so later tests see the original search path.
    void TearDown() override { setenv("PATH", old_path.c_str(), 1); }
    void WriteFake(const std::string& body)
    {
        std::string path = dir + "/yt-dlp";
        std::ofstream(path) << "#!/bin/sh\n" << body;
        // Mode 0755 makes the script executable; otherwise a lookup through PATH would not start
        // it.
        chmod(path.c_str(), 0755);
    }
    std::string dir, old_path;
};

TEST_F(FakeYtDlpTest, ReturnsTitleAndAddressFromTheProgram)
{
    // The fake echoes its arguments into the title, so the argument list is checked too.
    WriteFake("echo \"Title: $5 | ${11}\"\necho \"http://127.0.0.1:1/stream.mp4\"\n");
    VideoSiteResolver resolver;
    auto video = resolver.Resolve("abc_123", VideoSitePreferences{}, nullptr);
    ASSERT_TRUE(video);
    // The fifth argument is the format selector ("best" by default) and the eleventh the page
    // address built from the id. The first printed line becomes the title.
    EXPECT_EQ(video->title, "Title: best | https://www.youtube.com/watch?v=abc_123");
    // The second printed line becomes the stream address.
    EXPECT_EQ(video->address, "http://127.0.0.1:1/stream.mp4");
}

TEST_F(FakeYtDlpTest, NothingWhenTheProgramFailsOrIsMissingOrTheIdIsBad)
{
    VideoSiteResolver resolver;
    // No fake has been written yet, so the program cannot be found.
    EXPECT_FALSE(resolver.Resolve("abc", VideoSitePreferences{}, nullptr));  // not installed
    // $0 is the script's own path, so the marker file lands beside it before the failing exit.
    WriteFake("touch \"$0.ran\"\nexit 1\n");
    EXPECT_FALSE(resolver.Resolve("abc", VideoSitePreferences{}, nullptr));
    // Removes the marker from the failed run, so the check below only sees a start caused by the
    // loop.
    std::remove((dir + "/yt-dlp.ran").c_str());
    // Bad identifiers: empty, a leading dash, shell metacharacters and a space.
    for (const char* bad : {"", "-rf", "a;b", "a b", "$(x)"}) EXPECT_FALSE(resolver.Resolve(bad, {}, nullptr)) << bad;
    EXPECT_FALSE(std::ifstream(dir + "/yt-dlp.ran").good());  // never started for a bad identifier
}

TEST_F(FakeYtDlpTest, AbortStopsAHangingProgram)
{
    // exec makes the sleep the very process the resolver started.
    WriteFake("exec sleep 30\n");
    VideoSiteResolver resolver;
    // Abort is already set, so Resolve must return well before the 30-second sleep ends.
    std::atomic<bool> abort{true};
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(resolver.Resolve("abc", VideoSitePreferences{}, &abort));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}
