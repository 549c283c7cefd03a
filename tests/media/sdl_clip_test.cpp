// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "media/pixel_format_table.h"
#include "media/sdl_clip.h"
#include "media/sdl_renderer.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"

namespace {

constexpr int kTexW = 48, kTexH = 32;

// Red grows to the right, green downwards, blue is a checkerboard: every mirror or turn shows.
std::vector<uint32_t> Pattern()
{
    std::vector<uint32_t> p(kTexW * kTexH);
    for (int y = 0; y < kTexH; ++y)
        for (int x = 0; x < kTexW; ++x)
            p[y * kTexW + x] = 0xFF000000u | (x * 5) << 16 | (y * 8) << 8 | (((x / 8 + y / 8) % 2) ? 0xFF : 0);
    return p;
}

class SdlClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(m_surface.CreateRGB(0, kWinW, kWinH, 32));
        ASSERT_TRUE(m_renderer.CreateSoftware(m_surface.Get()));
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void MakeTexture(SDL::SDLTexture& tex, const char* quality)
    {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        tex.SetSize(kTexW, kTexH);
        ASSERT_TRUE(tex.Realloc(m_renderer, false));
        const auto pattern = Pattern();
        ASSERT_EQ(SDL_UpdateTexture(tex.Get(), nullptr, pattern.data(), kTexW * 4), 0);
    }
    std::vector<uint32_t> Snapshot()
    {
        m_renderer.Present();
        const SDL_Surface* s = m_surface.Get();
        std::vector<uint32_t> out(kWinW * kWinH);
        for (int y = 0; y < kWinH; ++y)
            std::memcpy(&out[y * kWinW], static_cast<const uint8_t*>(s->pixels) + y * s->pitch, kWinW * 4);
        return out;
    }
    void ClearInto(const SDL_Rect& viewport)
    {
        m_renderer.SetViewport(nullptr);
        m_renderer.Clear();
        m_renderer.SetViewport(&viewport);
    }

    static constexpr int kWinW = 160, kWinH = 90;
    SDL::SDLSurface m_surface;
    SDL::SDLRenderer m_renderer;
};

bool Close(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) return false;
    return true;
}

// Pixels of `a` inside the viewport with no close colour within 2 pixels in `b`. SDL's software
// renderer cuts destinations to whole pixels, so either copy may sit up to a pixel off and show a
// sliver of the next texel along the viewport's edge: the edge row and column are left out.
int Unmatched(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int h, const SDL_Rect& vp)
{
    int bad = 0;
    for (int y = vp.y + 1; y < vp.y + vp.h - 1; ++y)
        for (int x = vp.x + 1; x < vp.x + vp.w - 1; ++x) {
            const uint32_t want = a[y * w + x];
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    found = xx >= 0 && yy >= 0 && xx < w && yy < h && Close(want, b[yy * w + xx]);
                }
            bad += !found;
        }
    return bad;
}

// The clipped copy draws what SDL draws from the whole destination, for every flip setting, zooms
// that push the destination past the viewport, letterboxed viewports and both scale qualities.
TEST_F(SdlClip, ClippedCopyDrawsWhatTheWholeCopyDraws)
{
    const SDL_Rect viewports[] = {{0, 0, kWinW, kWinH}, {35, 0, 90, 90}, {0, 15, 160, 60}};
    for (const char* quality : {"nearest", "linear"}) {
        SDL::SDLTexture tex(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE);
        MakeTexture(tex, quality);
        for (const SDL_Rect& vp : viewports)
            for (float zoom : {1.0f, 2.0f, 4.0f})
                for (int flip = 0; flip <= 14; ++flip) {
                    SCOPED_TRACE(testing::Message() << quality << " viewport " << vp.x << "," << vp.y << " zoom "
                                                    << zoom << " flip " << flip);
                    MediaPlayer::FlipAngle fa;
                    ASSERT_TRUE(MediaPlayer::FlipFromSetting(flip, fa));
                    const float w = vp.w * zoom, h = vp.h * zoom;
                    const SDL_FRect dst{-(w - vp.w) / 2, -(h - vp.h) / 2, w, h};
                    ClearInto(vp);
                    ASSERT_EQ(m_renderer.CopyEx(tex, nullptr, &dst, fa.angle, fa.flip), 0);
                    const auto whole = Snapshot();
                    ClearInto(vp);
                    ASSERT_EQ(m_renderer.CopyVisible(tex, &dst, fa.angle, fa.flip), 0);
                    const auto clipped = Snapshot();
                    EXPECT_EQ(Unmatched(whole, clipped, kWinW, kWinH, vp), 0);
                    EXPECT_EQ(Unmatched(clipped, whole, kWinW, kWinH, vp), 0);
                }
    }
}

// Guards against the crash of a turned picture at zoom 2 on a 1:1 logical size: SDL's software
// renderer scaled the whole destination (here 100000 x 50000 pixels) in memory before clipping.
TEST_F(SdlClip, HugeTurnedDestinationIsCutToTheViewport)
{
    constexpr int kBigW = 2000, kBigH = 1000;
    SDL::SDLTexture tex(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE);
    tex.SetSize(kBigW, kBigH);
    ASSERT_TRUE(tex.Realloc(m_renderer, false));
    const std::vector<uint32_t> green(kBigW * kBigH, 0xFF00FF00u);
    ASSERT_EQ(SDL_UpdateTexture(tex.Get(), nullptr, green.data(), kBigW * 4), 0);
    const SDL_Rect vp{35, 0, 90, 90};
    const float w = kBigW * 50.0f, h = kBigH * 50.0f;
    const SDL_FRect dst{-(w - vp.w) / 2, -(h - vp.h) / 2, w, h};
    for (double angle : {0.0, 45.0, 90.0, 315.0}) {
        SCOPED_TRACE(angle);
        const auto clip = SDL::ClipCopy(vp.w, vp.h, dst, kBigW, kBigH, angle, SDL_FLIP_VERTICAL);
        ASSERT_TRUE(clip);
        EXPECT_LE(clip->dst.w, 400.0f);
        EXPECT_LE(clip->dst.h, 400.0f);
        ClearInto(vp);
        ASSERT_EQ(m_renderer.CopyVisible(tex, &dst, angle, SDL_FLIP_VERTICAL), 0);
        const auto shot = Snapshot();
        for (int y : {0, 45, 89})
            for (int x : {vp.x, vp.x + 45, vp.x + vp.w - 1}) EXPECT_EQ(shot[y * kWinW + x] & 0xFFFFFF, 0x00FF00u);
    }
    // Outside the viewport or empty: nothing to draw.
    EXPECT_FALSE(SDL::ClipCopy(vp.w, vp.h, SDL_FRect{500, 500, 10, 10}, kBigW, kBigH, 45, SDL_FLIP_NONE));
    EXPECT_FALSE(SDL::ClipCopy(vp.w, vp.h, SDL_FRect{0, 0, 0, 10}, kBigW, kBigH, 0, SDL_FLIP_NONE));
}

}  // namespace
