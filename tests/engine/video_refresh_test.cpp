// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/decoder.h"
#include "engine_harness.h"
#include "support/test_support.h"

namespace {

using pelmora_test::EngineHarness;
using pelmora_test::Fixture;
using pelmora_test::SdlSession;

class VideoRefreshTest : public ::testing::Test {
protected:
    // Colour of the window surface the software renderer presents into.
    uint32_t PixelAt(int x, int y)
    {
        SDL_Surface* s = SDL_GetWindowSurface(sdl.window);
        if (!s) return 0xDEADBEEF;
        uint32_t raw = 0;
        std::memcpy(&raw, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(raw, s->format, &r, &g, &b);
        return (r << 16) | (g << 8) | b;
    }
    static bool Near(uint32_t got, uint32_t want)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 40)
                return false;
        return true;
    }
    // Plays until `count` pictures were shown.
    bool ShowPictures(EngineHarness& h, int count, double seconds = 10)
    {
        return h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->Stats().shown >= count; },
                          seconds);
    }

    SdlSession sdl;
};

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// The bars fill the 320 x 240 window: white on the left, black on the right.
TEST_F(VideoRefreshTest, BarsAreDrawnAndTheFlipSettingMirrorsThem)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("bars.mp4")));
    ASSERT_TRUE(ShowPictures(h, 3));
    EXPECT_TRUE(Near(PixelAt(10, 120), kWhite)) << std::hex << PixelAt(10, 120);
    EXPECT_TRUE(Near(PixelAt(60, 120), kYellow)) << std::hex << PixelAt(60, 120);
    EXPECT_TRUE(Near(PixelAt(290, 120), kBlack)) << std::hex << PixelAt(290, 120);
    // Vertical flip turned by 180 degrees (value 11) mirrors left and right.
    h.engine->SetFlip(11);
    const int shown = h.engine->Stats().shown;
    ASSERT_TRUE(ShowPictures(h, shown + 2));
    EXPECT_TRUE(Near(PixelAt(10, 120), kBlack)) << std::hex << PixelAt(10, 120);
    EXPECT_TRUE(Near(PixelAt(310, 120), kWhite)) << std::hex << PixelAt(310, 120);
    EXPECT_TRUE(Near(PixelAt(60, 120), kBlue)) << std::hex << PixelAt(60, 120);
    EXPECT_TRUE(Near(PixelAt(270, 120), kYellow)) << std::hex << PixelAt(270, 120);
}

TEST_F(VideoRefreshTest, PausedRefreshDrawsOnlyAfterARedrawRequest)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("bars.mp4")));
    ASSERT_TRUE(ShowPictures(h, 2));
    h.engine->TogglePause();
    EXPECT_FALSE(h.engine->RefreshVideo());
    // Aspect mode 2 (1:1) on 320 x 240: a 240 x 240 square from x = 40, black bars at the sides.
    h.engine->SetAspectMode(2);
    EXPECT_TRUE(h.engine->RefreshVideo());
    EXPECT_TRUE(Near(PixelAt(20, 120), kBlack)) << std::hex << PixelAt(20, 120);
    EXPECT_TRUE(Near(PixelAt(45, 120), kWhite)) << std::hex << PixelAt(45, 120);
    EXPECT_FALSE(h.engine->RefreshVideo());
}

int CountLines(const std::string& text)
{
    const std::string all = pelmora_test::LogCapture::All();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

TEST_F(VideoRefreshTest, ScaleQualityChangeUploadsTheShownPictureAgain)
{
    pelmora_test::LogCapture::Install();
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("bars.mp4")));
    ASSERT_TRUE(ShowPictures(h, 2));
    h.engine->TogglePause();
    const int created = CountLines("Created 320x240 texture");
    ASSERT_GE(created, 1);
    h.engine->SetScaleQuality(0);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "nearest");
    EXPECT_TRUE(h.engine->RefreshVideo());  // paused, but the change asked for a redraw
    EXPECT_EQ(CountLines("Created 320x240 texture"), created + 1);
    EXPECT_TRUE(Near(PixelAt(10, 120), kWhite)) << std::hex << PixelAt(10, 120);
}

// The software renderer gets the picture scaled to the window; guards against a picture scaled
// for the old size staying after a resize.
TEST_F(VideoRefreshTest, PictureIsScaledToTheWindowAndAgainAfterAResize)
{
    pelmora_test::LogCapture::Install();
    SDL_SetWindowSize(sdl.window, 160, 120);
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("bars.mp4")));
    ASSERT_TRUE(ShowPictures(h, 2));
    EXPECT_GE(CountLines("Created 160x120 texture"), 1);
    EXPECT_TRUE(Near(PixelAt(5, 60), kWhite)) << std::hex << PixelAt(5, 60);
    EXPECT_TRUE(Near(PixelAt(150, 60), kBlack)) << std::hex << PixelAt(150, 60);
    h.engine->TogglePause();
    SDL_SetWindowSize(sdl.window, 240, 180);
    h.engine->SetAspectMode(0);  // the redraw request a resize makes
    EXPECT_TRUE(h.engine->RefreshVideo());
    EXPECT_EQ(CountLines("Created 240x180 texture"), 1);
    EXPECT_TRUE(Near(PixelAt(8, 90), kWhite)) << std::hex << PixelAt(8, 90);
    EXPECT_TRUE(Near(PixelAt(230, 90), kBlack)) << std::hex << PixelAt(230, 90);
}

TEST_F(VideoRefreshTest, StepShowsOnePictureAndPausesAgain)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(ShowPictures(h, 2));
    // A step needs a queued picture; a slow decoder (sanitizers) may not have one yet.
    auto queued = [&](const pelmora_test::ReceivedMessage&) {
        return h.engine->VideoDecoder().Frames().Remaining() > 0;
    };
    ASSERT_TRUE(h.RunUntil(queued, 5));
    ASSERT_TRUE(h.engine->StepFrame());  // while playing
    const int before = h.engine->Stats().shown;
    h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->Paused(); }, 5);
    ASSERT_TRUE(h.engine->Paused());
    EXPECT_EQ(h.engine->Stats().shown, before + 1);
    h.PlayFor(0.3);
    EXPECT_EQ(h.engine->Stats().shown, before + 1);
    ASSERT_GT(h.engine->VideoDecoder().Frames().Remaining(), 0);
    ASSERT_TRUE(h.engine->StepFrame());  // while paused: resumes for one picture
    h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->Stats().shown > before + 1; }, 5);
    h.PlayFor(0.2);
    EXPECT_TRUE(h.engine->Paused());
    EXPECT_EQ(h.engine->Stats().shown, before + 2);
}

TEST_F(VideoRefreshTest, AudioOnlyWavesAreRedrawnAtMostEveryPeriod)
{
    EngineHarness h(sdl.window);
    MediaPlayer::PelmoraOptions options;
    options.visual_mode = 1;
    ASSERT_TRUE(h.Start(Fixture("audio_only.wav"), options));
    ASSERT_TRUE(h.RunUntilMessage(MediaPlayer::kMsgPlaying, 10));
    h.engine->SetVisualMode(1);
    const int before = h.engine->VisualisationDraws();
    const auto start = std::chrono::steady_clock::now();
    // Refreshing far more often than the timer asks must not draw more often.
    while (pelmora_test::SecondsSince(start) < 0.5) {
        h.engine->RefreshVideo();
        SDL_Delay(2);
    }
    const int draws = h.engine->VisualisationDraws() - before;
    EXPECT_GE(draws, 10);
    EXPECT_LE(draws, 0.5 / 0.02 + 2);
}

// Guards against zoomed pictures on small logical sizes stalling or crashing the software renderer.
TEST_F(VideoRefreshTest, PicturesKeepComingWhileGeometryAndQualityChangeTogether)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("multi.mkv")));
    ASSERT_TRUE(ShowPictures(h, 2));
    for (int flip = 0; flip <= 14; ++flip) {
        SCOPED_TRACE(flip);
        h.engine->SetAspectMode(flip % 8);
        h.engine->SetFlip(flip);
        h.engine->SetZoom(flip % 2 ? 2.0f : 4.0f);
        h.engine->SetScaleQuality(flip % 3);
        ASSERT_TRUE(ShowPictures(h, h.engine->Stats().shown + 2, 20));
    }
}

}  // namespace
