// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_bitmap.h"

#include <cstring>
#include <filesystem>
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

// Each row is clamped against a 64x48 texture. {60,40,20,20} keeps its origin and shrinks to
// 64-60=4 by 48-40=8. {-5,-5,10,10} moves to the origin and keeps its 10x10 size. {70,10,5,5}
// starts past the right edge, so x becomes 64 and w becomes 0, and it is rejected. The width of -3
// becomes 0, which also rejects the rectangle.
TEST(SubBitmap, RectanglesAreClampedIntoTheTexture)
{
    // The expected rectangle is checked even when the row is rejected, because the function writes
    // the clamped values back either way.
    const struct {
        SDL_Rect in;
        bool kept;
        SDL_Rect out;
    } rows[] = {
        {{10, 10, 20, 10}, true, {10, 10, 20, 10}}, {{60, 40, 20, 20}, true, {60, 40, 4, 8}},
        {{-5, -5, 10, 10}, true, {0, 0, 10, 10}},   {{70, 10, 5, 5}, false, {64, 10, 0, 5}},
        {{0, 0, -3, 4}, false, {0, 0, 0, 4}},
    };
    for (const auto& r : rows) {
        SDL_Rect rect = r.in;
        // The input origin is printed so a failing row can be told apart from the others.
        EXPECT_EQ(ClampSubtitleRect(64, 48, &rect), r.kept) << r.in.x << "," << r.in.y;
        EXPECT_TRUE(rect.x == r.out.x && rect.y == r.out.y && rect.w == r.out.w && rect.h == r.out.h)
            << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h;
    }
}

// The AVSubtitleRect points into this struct's own vector and palette. A copy would keep pointing
// at the original's buffers.
struct BitmapRect {
    std::vector<uint8_t> pixels;
    uint32_t palette[256] = {};
    AVSubtitleRect rect{};
};

// A palette rectangle: index 1 is opaque red, index 0 transparent.
void Fill(BitmapRect& b, int x, int y, int w, int h)
{
    // Every pixel is palette index 1, so the whole rectangle is opaque red. All other palette
    // entries stay zero.
    b.pixels.assign(static_cast<size_t>(w) * h, 1);
    b.palette[1] = 0xFFFF0000;
    b.rect.type = SUBTITLE_BITMAP;
    b.rect.x = x, b.rect.y = y, b.rect.w = w, b.rect.h = h;
    b.rect.data[0] = b.pixels.data();
    // As in libavcodec's bitmap subtitles, plane 0 holds one index byte per pixel and plane 1
    // holds the palette of 32-bit entries.
    b.rect.data[1] = reinterpret_cast<uint8_t*>(b.palette);
    b.rect.linesize[0] = w;
    // 256 entries of 4 bytes each gives 1024.
    b.rect.linesize[1] = 1024;
}

// The surface has 32-bit pixels, so a pixel sits at the row offset y*pitch plus x*4 bytes. Callers
// mask with 0xFFFFFF to compare only the colour.
uint32_t PixelAt(SDL_Surface* s, int x, int y)
{
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
}

TEST(SubBitmap, PaletteRectanglesLandWhereTheySay)
{
    SDL::SDLSurface target;
    // The target is the same 64x48 size that is passed to UploadBitmapSubtitle, so texture and
    // target pixels match one to one.
    ASSERT_TRUE(target.CreateRGB(0, 64, 48, 32));
    SDL::SDLRenderer renderer;
    ASSERT_TRUE(renderer.CreateSoftware(target.Get()));
    // One texture is reused across both draws below.
    SDL::SDLTexture texture(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND);

    BitmapRect inside, overhanging;
    Fill(inside, 10, 10, 20, 10);
    // It covers x 56..75 and y 40..59, so only the 8x8 corner at 56..63 and 40..47 lies inside the
    // texture.
    Fill(overhanging, 56, 40, 20, 20);  // runs off the right and bottom edges
    AVSubtitleRect* rects[] = {&inside.rect, &overhanging.rect};
    AVSubtitle sub{};
    sub.num_rects = 2;
    sub.rects = rects;

    // Each draw uploads the subtitle, clears the target to black and copies the whole texture over
    // the whole target. It returns the surface for pixel reads.
    auto draw = [&] {
        EXPECT_EQ(MediaPlayer::UploadBitmapSubtitle(renderer, texture, sub, 64, 48), 0);
        renderer.SetDrawColor(0, 0, 0, 255);
        renderer.Clear();
        EXPECT_EQ(renderer.CopyEx(texture, nullptr, nullptr, 0, SDL_FLIP_NONE), 0);
        return target.Get();
    };
    SDL_Surface* s = draw();
    // This point is inside the rectangle that spans x 10..29 and y 10..19.
    EXPECT_EQ(PixelAt(s, 15, 15) & 0xFFFFFF, 0xFF0000u);
    // This point is in the clipped corner of the overhanging rectangle.
    EXPECT_EQ(PixelAt(s, 60, 45) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(s, 5, 5) & 0xFFFFFF, 0u);
    // This point is right of the inside rectangle, and left of the overhanging one, so it stays
    // black.
    EXPECT_EQ(PixelAt(s, 40, 15) & 0xFFFFFF, 0u);

    // The moved rectangle now spans x 30..49.
    inside.rect.x = 30;  // the next subtitle elsewhere: the reused texture must not keep the old one
    s = draw();
    EXPECT_EQ(PixelAt(s, 35, 15) & 0xFFFFFF, 0xFF0000u);
    // The old position must read black after the second upload.
    EXPECT_EQ(PixelAt(s, 15, 15) & 0xFFFFFF, 0u);
}

}  // namespace

#include "dvdsub_fixture.h"
#include "support/test_support.h"

namespace {

// A DVD subtitle made by libavcodec's encoder, read back and decoded as the player does, draws its
// box where it was placed.
TEST(SubBitmap, DvdSubtitleDrawsItsBitmap)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/dvdsub.mkv";
    // The fixture writes a Matroska file that holds a DVD subtitle stream beside the video of
    // small.mp4.
    ASSERT_TRUE(pelmora_test::WriteDvdSubFixture(path, pelmora_test::Fixture("small.mp4")));

    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, path.c_str(), nullptr, nullptr), 0);
    // The return value is not checked; the call fills in the stream parameters used below.
    avformat_find_stream_info(fmt, nullptr);
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    ASSERT_GE(si, 0);
    EXPECT_EQ(fmt->streams[si]->codecpar->codec_id, AV_CODEC_ID_DVD_SUBTITLE);
    EXPECT_GE(av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0), 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[si]->codecpar);
    // Setting the packet time base lets the decoder turn packet timestamps into the subtitle's
    // pts.
    ctx->pkt_timebase = fmt->streams[si]->time_base;
    ASSERT_EQ(avcodec_open2(ctx, codec, nullptr), 0);

    AVSubtitle sub{};
    int got = 0;
    AVPacket* pkt = av_packet_alloc();
    // Packets are read until one subtitle decodes. Packets of other streams are only unreferenced.
    while (!got && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == si) avcodec_decode_subtitle2(ctx, &sub, &got, pkt);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    ASSERT_TRUE(got);
    // AVSubtitle::pts is in AV_TIME_BASE microseconds, so dividing by 1000 gives milliseconds.
    EXPECT_NEAR(sub.pts / 1000, 500, 50);  // the muxer may shift every stream a little
    EXPECT_EQ(sub.format, 0) << "bitmap";

    SDL::SDLSurface target;
    ASSERT_TRUE(target.CreateRGB(0, 320, 240, 32));
    SDL::SDLRenderer renderer;
    ASSERT_TRUE(renderer.CreateSoftware(target.Get()));
    SDL::SDLTexture texture(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND);
    // When the decoder reports no frame size, 320x240 is used, which matches the target.
    ASSERT_EQ(MediaPlayer::UploadBitmapSubtitle(renderer, texture, sub, ctx->width ? ctx->width : 320,
                                                ctx->height ? ctx->height : 240),
              0);
    renderer.SetDrawColor(0, 0, 0, 255);
    renderer.Clear();
    renderer.CopyEx(texture, nullptr, nullptr, 0, SDL_FLIP_NONE);
    // A point in the lower part of the picture must show the red box, and a point higher up must
    // stay black.
    EXPECT_EQ(PixelAt(target.Get(), 160, 200) & 0xFFFFFF, 0xFF0000u) << "inside the box";
    EXPECT_EQ(PixelAt(target.Get(), 160, 100) & 0xFFFFFF, 0u) << "above it";
    avsubtitle_free(&sub);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    std::filesystem::remove_all(dir);
}

}  // namespace
