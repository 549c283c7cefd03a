// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/display_geometry.h"
#include "media/pixel_format_table.h"
#include "media/sdl_renderer.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"

namespace {

using MediaPlayer::DrawnPictureRect;
using MediaPlayer::FloatRect;
using MediaPlayer::PixelSize;

// The window is 2:1 and the picture is 16:9, so every proportional mode is bounded by the 500
// height and leaves bars at the sides.
constexpr PixelSize kWindow{1000, 500};
constexpr PixelSize kPicture{1920, 1080};

TEST(DisplayGeometry, EachAspectModeGivesItsRectangle)
{
    // Each want rectangle follows from the width at height 500, centred: mode 1 is 500 × 16/9 =
    // 888.89 wide at x = (1000 − 888.89)/2 = 55.56; modes 3, 5, 6 and 7 give widths of 4:3, 16:10,
    // 2:1 and 5:4; mode 4 matches mode 1 for this picture.
    struct Row {
        int mode;
        FloatRect want;
    } rows[] = {
        {0, {0, 0, 1000, 500}},              // fit to window: stretched
        {1, {55.5556f, 0, 888.8889f, 500}},  // picture proportions, bars at the sides
        {2, {250, 0, 500, 500}},             // 1:1 square centred
        {3, {166.6667f, 0, 666.6667f, 500}},
        {4, {55.5556f, 0, 888.8889f, 500}},
        {5, {100, 0, 800, 500}},
        {6, {0, 0, 1000, 500}},
        {7, {187.5f, 0, 625, 500}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        const auto logical = MediaPlayer::LogicalSizeFor(r.mode, kWindow, kPicture);
        ASSERT_TRUE(logical);
        // Zoom 1 and angle 0 isolate the aspect mode.
        const FloatRect got = DrawnPictureRect(kWindow, *logical, 1.0f, 0);
        EXPECT_NEAR(got.x, r.want.x, 0.5);
        EXPECT_NEAR(got.y, r.want.y, 0.5);
        EXPECT_NEAR(got.w, r.want.w, 1.0);
        EXPECT_NEAR(got.h, r.want.h, 1.0);
    }
    // Only modes 0 to 7 give a logical size; 8 and -1 give none.
    EXPECT_FALSE(MediaPlayer::LogicalSizeFor(8, kWindow, kPicture));
    EXPECT_FALSE(MediaPlayer::LogicalSizeFor(-1, kWindow, kPicture));
}

TEST(DisplayGeometry, EachFlipSettingTurnsThePictureAboutItsCentre)
{
    // Aspect mode 2 (a 500 x 500 square in the middle of the window) keeps every turn inside.
    const PixelSize logical{1, 1};
    for (int flip = 0; flip <= 17; ++flip) {
        SCOPED_TRACE(flip);
        MediaPlayer::FlipAngle fa;
        ASSERT_TRUE(MediaPlayer::FlipFromSetting(flip, fa));
        const FloatRect got = DrawnPictureRect(kWindow, logical, 1.0f, fa.angle);
        // An angle off a multiple of 90 yields the bounding box of the turned square, 500 × √2 ≈
        // 707.1 per side; a right angle keeps 500.
        const bool diagonal = std::fmod(fa.angle, 90.0) != 0;
        const float side = diagonal ? 500 * std::sqrt(2.0f) : 500;
        EXPECT_NEAR(got.w, side, 0.01);
        EXPECT_NEAR(got.h, side, 0.01);
        EXPECT_NEAR(got.x + got.w / 2, 500, 0.01);
        EXPECT_NEAR(got.y + got.h / 2, 250, 0.01);
    }
    // A non-square turn by 90 degrees swaps the sides: 16:9 area, fit into 1000 x 500.
    const FloatRect turned = DrawnPictureRect(kWindow, {16, 9}, 1.0f, 90);
    // The 16:9 area fits as 888.89 × 500; turned by 90 it is 500 wide and 888.89 tall, and centred
    // on y 250 that gives y = 250 − 444.44 = −194.44.
    EXPECT_NEAR(turned.w, 500 * 1.0f, 0.5f);
    EXPECT_NEAR(turned.h, 888.8889f, 0.5f);
    EXPECT_NEAR(turned.y, -194.4444f, 0.5f);
}

TEST(DisplayGeometry, ZoomGrowsAboutThePictureCentre)
{
    // Zoom 1 gives no destination, so the picture fills the viewport.
    EXPECT_FALSE(MediaPlayer::ZoomDestination(1.0f, kPicture));
    const auto d = MediaPlayer::ZoomDestination(2.0f, {100, 50});
    ASSERT_TRUE(d);
    // Doubling 100 × 50 about its centre gives 200 × 100 at −(200 − 100)/2 = −50 and −25.
    EXPECT_EQ(*d, (FloatRect{-50, -25, 200, 100}));
    // Aspect mode 1 and zoom 2: twice the size around the centre, cut at the logical area.
    const FloatRect got = DrawnPictureRect({200, 100}, {100, 50}, 2.0f, 0);
    // Here a logical unit is 2 pixels (200/100), so the zoomed rectangle {−50, −25, 200, 100}
    // becomes {−100, −50, 400, 200}.
    EXPECT_EQ(got, (FloatRect{-100, -50, 400, 200}));
    // Other aspect modes zoom what the picture fills at zoom 1: aspect 2 (1:1) in 1000 x 500
    // gives a 1000 x 1000 square about the window's centre, not 1920 logical units of 500 pixels.
    EXPECT_EQ(DrawnPictureRect(kWindow, {1, 1}, 2.0f, 0), (FloatRect{0, -250, 1000, 1000}));
    // With the logical size equal to the window, zoom 0.5 gives 500 × 250 centred at (250, 125).
    EXPECT_EQ(DrawnPictureRect(kWindow, kWindow, 0.5f, 0), (FloatRect{250, 125, 500, 250}));
}

TEST(DisplayGeometry, PrescaledPicturesAreOnlyThoseDrawnWholeAndUnturned)
{
    using MediaPlayer::PixelRect;
    // The viewport is 800 × 450 pixels at x 100, and results are relative to it.
    const MediaPlayer::LogicalViewport viewport{100, 0, 800, 450, 1.0f};
    struct Row {
        const char* name;
        std::optional<FloatRect> dst;
        double angle;
        std::optional<PixelRect> want;
    } rows[] = {
        {"whole viewport", std::nullopt, 0, PixelRect{0, 0, 800, 450}},
        {"zoom 0.5, rounded", FloatRect{200.4f, 112.5f, 399.6f, 225.2f}, 0, PixelRect{200, 113, 400, 225}},
        {"zoom 2 reaches outside", FloatRect{-400, -225, 1600, 900}, 0, std::nullopt},
        {"turned", std::nullopt, 90, std::nullopt},
        {"nothing left", FloatRect{10, 10, 0.3f, 10}, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MediaPlayer::PrescaledRect(viewport, r.dst, r.angle), r.want);
    }
}

// The geometry matches what SDL's software renderer draws with the viewport the refresh sets.
class DisplayGeometryPixels : public ::testing::Test {
protected:
    // The software renderer below needs SDL's video subsystem.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(DisplayGeometryPixels, DrawnWhiteAreaMatchesTheComputedRectangle)
{
    const PixelSize window{200, 100}, picture{64, 36};
    struct Row {
        int aspect;
        int flip;
        float zoom;
    } rows[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 2, 1}, {4, 9, 1}, {7, 11, 1}, {1, 0, 0.5f}};
    SDL::SDLSurface surface;
    // A 32-bit surface the size of the window is the render target, so drawn pixels can be read
    // back from its memory.
    ASSERT_TRUE(surface.CreateRGB(0, window.w, window.h, 32));
    SDL::SDLRenderer renderer;
    ASSERT_TRUE(renderer.CreateSoftware(surface.Get()));
    SDL::SDLTexture tex(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE);
    tex.SetSize(picture.w, picture.h);
    ASSERT_TRUE(tex.Realloc(renderer, false));
    // An all-white texture lets the drawn area be found by colour alone.
    std::vector<uint32_t> white(picture.w * picture.h, 0xFFFFFFFF);
    ASSERT_EQ(SDL_UpdateTexture(tex.Get(), nullptr, white.data(), picture.w * 4), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "aspect " << r.aspect << " flip " << r.flip << " zoom " << r.zoom);
        const PixelSize logical = *MediaPlayer::LogicalSizeFor(r.aspect, window, picture);
        MediaPlayer::FlipAngle fa;
        MediaPlayer::FlipFromSetting(r.flip, fa);
        renderer.SetViewport(nullptr);
        renderer.Clear();
        const auto vp = MediaPlayer::ViewportFor(window, logical);
        const SDL_Rect viewport{vp.x, vp.y, vp.w, vp.h};
        renderer.SetViewport(&viewport);
        // At zoom 1 no destination exists and CopyEx gets nullptr, filling the viewport; otherwise
        // the logical rectangle is converted to viewport pixels.
        const auto dst = MediaPlayer::ZoomDestination(r.zoom, logical);
        SDL_FRect d{};
        if (dst) {
            const FloatRect px = MediaPlayer::ToViewportPixels(vp, *dst);
            d = SDL_FRect{px.x, px.y, px.w, px.h};
        }
        ASSERT_EQ(renderer.CopyEx(tex, nullptr, dst ? &d : nullptr, fa.angle, fa.flip), 0);
        renderer.Present();
        SDL_Surface* s = surface.Get();
        int minX = window.w, minY = window.h, maxX = -1, maxY = -1;
        // Alpha is masked off (0xFFFFFF), and the bounding box of every white pixel is collected.
        for (int y = 0; y < window.h; ++y)
            for (int x = 0; x < window.w; ++x)
                if ((*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4) &
                     0xFFFFFF) == 0xFFFFFF) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        const FloatRect want = DrawnPictureRect(window, logical, r.zoom, fa.angle);
        // Angles off a multiple of 90 get 3 px instead of 1.5, because a turned rectangle reaches
        // its bounding box only at single corners.
        const float tol = std::fmod(fa.angle, 90.0) != 0 ? 3.0f : 1.5f;
        // Drawing is cut at the window, so the computed rectangle is clamped to 0..w and 0..h, and
        // maxX + 1 and maxY + 1 turn the last lit pixel into the far edge.
        EXPECT_NEAR(minX, std::max(want.x, 0.0f), tol);
        EXPECT_NEAR(minY, std::max(want.y, 0.0f), tol);
        EXPECT_NEAR(maxX + 1, std::min(want.x + want.w, static_cast<float>(window.w)), tol);
        EXPECT_NEAR(maxY + 1, std::min(want.y + want.h, static_cast<float>(window.h)), tol);
    }
}

}  // namespace
