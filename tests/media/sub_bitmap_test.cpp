#include "media/sub_bitmap.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <SDL.h>

#include "media/sdl_renderer.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"

namespace {

using MediaPlayer::ClampSubtitleRect;

TEST(SubBitmap, RectanglesAreClampedIntoTheTexture)
{
    const struct {
        SDL_Rect in;
        bool kept;
        SDL_Rect out;
    } rows[] = {
        {{10, 10, 20, 10}, true, {10, 10, 20, 10}},
        {{60, 40, 20, 20}, true, {60, 40, 4, 8}},
        {{-5, -5, 10, 10}, true, {0, 0, 10, 10}},
        {{70, 10, 5, 5}, false, {64, 10, 0, 5}},
        {{0, 0, -3, 4}, false, {0, 0, 0, 4}},
    };
    for (const auto& r : rows) {
        SDL_Rect rect = r.in;
        EXPECT_EQ(ClampSubtitleRect(64, 48, &rect), r.kept) << r.in.x << "," << r.in.y;
        EXPECT_TRUE(rect.x == r.out.x && rect.y == r.out.y && rect.w == r.out.w && rect.h == r.out.h)
            << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h;
    }
}

struct BitmapRect {
    std::vector<uint8_t> pixels;
    uint32_t palette[256] = {};
    AVSubtitleRect rect{};
};

// A palette rectangle: index 1 is opaque red, index 0 transparent.
void Fill(BitmapRect& b, int x, int y, int w, int h)
{
    b.pixels.assign(static_cast<size_t>(w) * h, 1);
    b.palette[1] = 0xFFFF0000;
    b.rect.type = SUBTITLE_BITMAP;
    b.rect.x = x, b.rect.y = y, b.rect.w = w, b.rect.h = h;
    b.rect.data[0] = b.pixels.data();
    b.rect.data[1] = reinterpret_cast<uint8_t*>(b.palette);
    b.rect.linesize[0] = w;
    b.rect.linesize[1] = 1024;
}

uint32_t PixelAt(SDL_Surface* s, int x, int y)
{
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
}

TEST(SubBitmap, PaletteRectanglesLandWhereTheySay)
{
    SDL::SDLSurface target;
    ASSERT_TRUE(target.CreateRGB(0, 64, 48, 32));
    SDL::SDLRenderer renderer;
    ASSERT_TRUE(renderer.CreateSoftware(target.Get()));
    SDL::SDLTexture texture(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND);

    BitmapRect inside, overhanging;
    Fill(inside, 10, 10, 20, 10);
    Fill(overhanging, 56, 40, 20, 20);  // runs off the right and bottom edges
    AVSubtitleRect* rects[] = {&inside.rect, &overhanging.rect};
    AVSubtitle sub{};
    sub.num_rects = 2;
    sub.rects = rects;

    auto draw = [&] {
        EXPECT_EQ(MediaPlayer::UploadBitmapSubtitle(renderer, texture, sub, 64, 48), 0);
        renderer.SetDrawColor(0, 0, 0, 255);
        renderer.Clear();
        EXPECT_EQ(renderer.CopyEx(texture, nullptr, nullptr, 0, SDL_FLIP_NONE), 0);
        return target.Get();
    };
    SDL_Surface* s = draw();
    EXPECT_EQ(PixelAt(s, 15, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(s, 60, 45) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(s, 5, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(s, 40, 15) & 0xFFFFFF, 0u);

    inside.rect.x = 30;  // the next subtitle elsewhere: the reused texture must not keep the old one
    s = draw();
    EXPECT_EQ(PixelAt(s, 35, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(s, 15, 15) & 0xFFFFFF, 0u);
}

}  // namespace
