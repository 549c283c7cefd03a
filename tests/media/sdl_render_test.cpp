// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "media/pixel_format_table.h"
#include "media/sdl_render_setup.h"
#include "media/sdl_renderer.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"
#include "media/sdl_window.h"
#include "tests/support/test_support.h"

namespace {

using MediaPlayer::PixelFormatTable;

// Width and height of one canvas and texture size tried by the scaled-upload test.
struct PixelSize {
    int w, h;
};

// av_frame_free takes a pointer to the pointer, so the deleter passes the address of its own copy.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Both sizes are even, so 4:2:0 chroma planes are exactly 32 x 16. The colour edge at x = 32 or y
// = 16 falls between chroma samples, never inside one.
constexpr int kW = 64;
constexpr int kH = 32;

// A picture whose left half is red and right half blue (top half / bottom half when `vertical`),
// converted from BGRA into `format`.
FramePtr TwoColourFrame(AVPixelFormat format, bool vertical = false)
{
    // bgra holds the drawn picture and out receives the conversion. Both FramePtrs free their
    // frames on every return path, including the early nullptr returns.
    FramePtr bgra(av_frame_alloc()), out(av_frame_alloc());
    bgra->format = AV_PIX_FMT_BGRA;
    out->format = format;
    bgra->width = out->width = kW;
    bgra->height = out->height = kH;
    // With alignment 0, av_frame_get_buffer picks the alignment itself, so linesize may be wider
    // than the row. Rows are therefore addressed through linesize, never through kW * 4.
    if (av_frame_get_buffer(bgra.get(), 0) < 0 || av_frame_get_buffer(out.get(), 0) < 0) return nullptr;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = bgra->data[0] + y * bgra->linesize[0] + x * 4;
            const bool first = vertical ? y < kH / 2 : x < kW / 2;
            // BGRA stores bytes as B, G, R, A, so red goes in byte 2 and blue in byte 0.
            p[0] = first ? 0 : 255;  // B
            p[1] = 0;
            p[2] = first ? 255 : 0;  // R
            p[3] = 255;
        }
    // Same size and point sampling mean no filtering mixes the two colours across the boundary.
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_BGRA, kW, kH, format, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return nullptr;
    // All kH rows are converted in a single slice starting at row 0.
    sws_scale(sws, bgra->data, bgra->linesize, 0, kH, out->data, out->linesize);
    sws_freeContext(sws);
    return out;
}

// Software renderer drawing into a BGRA surface: rendering without a display.
struct Canvas {
    SDL::SDLSurface surface;
    SDL::SDLRenderer renderer;
    // Uses EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a
    // constructor.
    Canvas(int w = kW, int h = kH)
    {
        EXPECT_TRUE(surface.CreateRGB(0, w, h, 32));
        EXPECT_TRUE(renderer.CreateSoftware(surface.Get()));
    }
    // Reads the 32-bit pixel through the surface's pitch and drops the top byte. Near then
    // compares the result as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const
    {
        SDL_Surface* s = surface.Get();
        return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4) &
               0xFFFFFF;
    }
    // Clears with the renderer's current draw colour, stretches the whole texture over the whole
    // target, then presents so the surface holds the result.
    void Draw(SDL::SDLTexture& tex, SDL_RendererFlip flip = SDL_FLIP_NONE)
    {
        renderer.Clear();
        ASSERT_EQ(renderer.CopyEx(tex, nullptr, nullptr, 0.0, flip), 0) << SDL_GetError();
        renderer.Present();
    }
};

std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", v);
    return buf;
}

// Within `tol` per channel of 0xRRGGBB.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol)
{
    // Fails on the first channel outside the tolerance. For example, got 0xF00008 against kRed
    // with tol 12 fails on red, since 255 - 240 = 15.
    for (int shift : {16, 8, 0}) {
        const int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (std::abs(a - b) > tol) return ::testing::AssertionFailure() << "got " << Hex(got) << " want " << Hex(want);
    }
    return ::testing::AssertionSuccess();
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// The matrix TwoColourFrame wrote: libswscale's default BT.601, full range in YUVJ formats.
MediaPlayer::YuvMatrix SourceMatrix(AVPixelFormat format)
{
    // Passes an unspecified range and colour space, so YuvMatrixFor falls back to its height rule.
    // At kH = 32 that rule gives BT.601, limited for plain YUV and full for YUVJ formats.
    return MediaPlayer::YuvMatrixFor(format, AVCOL_RANGE_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED, kH);
}

class SdlRender : public ::testing::Test {
protected:
    // Each test initialises the video subsystem and TearDown quits it, keeping SDL's init count
    // balanced.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(SdlRender, EveryTableFormatUploadsUnconvertedIntoItsTextureFormat)
{
    Canvas canvas;
    // Every format in the table must upload straight into its own SDL texture format, with no
    // conversion on the way.
    for (const auto& entry : PixelFormatTable()) {
        SCOPED_TRACE(av_get_pix_fmt_name(entry.av));
        FramePtr frame = TwoColourFrame(entry.av);
        ASSERT_TRUE(frame);
        SDL::SDLTexture tex;
        tex.SetSize(kW, kH);
        ASSERT_EQ(tex.UploadFrame(canvas.renderer, entry.av, frame->data, frame->linesize, SourceMatrix(entry.av)), 0)
            << SDL_GetError();
        Uint32 format = 0;
        ASSERT_EQ(SDL_QueryTexture(tex.Get(), &format, nullptr, nullptr, nullptr), 0);
        // A mismatch would mean the upload converted the picture instead of handing it to SDL as
        // it is.
        EXPECT_EQ(format, entry.sdl) << SDL_GetPixelFormatName(format);
        // The texture's blend mode comes from the libav format, so formats with alpha blend.
        EXPECT_EQ(tex.BlendMode(), MediaPlayer::BlendModeFor(entry.av));
        canvas.Draw(tex);
        // RGB8 has only a few bits per channel, so its colours get a wider tolerance.
        const int tol = entry.av == AV_PIX_FMT_RGB8 ? 40 : 12;
        // Samples 4 pixels in from each side at mid-height, well away from the colour edge at x =
        // 32.
        EXPECT_TRUE(Near(canvas.Pixel(4, kH / 2), kRed, tol));
        EXPECT_TRUE(Near(canvas.Pixel(kW - 4, kH / 2), kBlue, tol));
    }
}

TEST_F(SdlRender, OtherFormatsAreConvertedToBgra)
{
    Canvas canvas;
    for (AVPixelFormat f : {AV_PIX_FMT_YUV444P, AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUVJ420P,
                            AV_PIX_FMT_GBRP, AV_PIX_FMT_RGB48LE}) {
        SCOPED_TRACE(av_get_pix_fmt_name(f));
        // Precondition: these formats really have no direct SDL format. Otherwise this test would
        // only repeat the direct path.
        ASSERT_EQ(MediaPlayer::SdlFormatFor(f), SDL_PIXELFORMAT_UNKNOWN);
        FramePtr frame = TwoColourFrame(f);
        ASSERT_TRUE(frame);
        SDL::SDLTexture tex;
        tex.SetSize(kW, kH);
        ASSERT_EQ(tex.UploadFrame(canvas.renderer, f, frame->data, frame->linesize, SourceMatrix(f)), 0);
        // Converted pictures land in ARGB8888, which on a little-endian machine has the same
        // memory layout as libav's BGRA.
        EXPECT_EQ(tex.Format(), static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888));
        canvas.Draw(tex);
        EXPECT_TRUE(Near(canvas.Pixel(4, kH / 2), kRed, 12));
        EXPECT_TRUE(Near(canvas.Pixel(kW - 4, kH / 2), kBlue, 12));
    }
}

TEST_F(SdlRender, BottomUpYuvPictureIsUprightWhenDrawnWithVerticalFlip)
{
    Canvas canvas;
    FramePtr frame = TwoColourFrame(AV_PIX_FMT_YUV420P, /*vertical=*/true);
    // Described bottom-up (pointers at the last lines, negative strides), the picture is blue on top.
    const uint8_t* planes[4] = {frame->data[0] + frame->linesize[0] * (kH - 1),
                                frame->data[1] + frame->linesize[1] * (kH / 2 - 1),
                                frame->data[2] + frame->linesize[2] * (kH / 2 - 1), nullptr};
    // The chroma pointers above start at row kH / 2 - 1 = 15, the last of the 16 rows of a 4:2:0
    // chroma plane.
    const int strides[4] = {-frame->linesize[0], -frame->linesize[1], -frame->linesize[2], 0};
    SDL::SDLTexture tex;
    tex.SetSize(kW, kH);
    ASSERT_EQ(tex.UploadFrame(canvas.renderer, AV_PIX_FMT_YUV420P, planes, strides, {}), 0);
    // With a vertical flip the top shows blue, so the texture holds the rows in memory order, red
    // first. The flip brings back the described orientation.
    canvas.Draw(tex, SDL_FLIP_VERTICAL);
    EXPECT_TRUE(Near(canvas.Pixel(kW / 2, 2), kBlue, 12));
    EXPECT_TRUE(Near(canvas.Pixel(kW / 2, kH - 3), kRed, 12));

    // Strides with mixed signs, some planes top-down and some bottom-up, are rejected with -1.
    const int mixed[4] = {frame->linesize[0], -frame->linesize[1], frame->linesize[2], 0};
    EXPECT_EQ(tex.UploadFrame(canvas.renderer, AV_PIX_FMT_YUV420P, frame->data, mixed, {}), -1);
}

TEST_F(SdlRender, BottomUpPackedPictureUploadsFromItsLastLine)
{
    Canvas canvas;
    FramePtr frame = TwoColourFrame(AV_PIX_FMT_BGRA, /*vertical=*/true);
    // A packed format has a single plane, so only plane 0 is turned around.
    const uint8_t* planes[4] = {frame->data[0] + frame->linesize[0] * (kH - 1), nullptr, nullptr, nullptr};
    const int strides[4] = {-frame->linesize[0], 0, 0, 0};
    SDL::SDLTexture tex;
    tex.SetSize(kW, kH);
    ASSERT_EQ(tex.UploadFrame(canvas.renderer, AV_PIX_FMT_BGRA, planes, strides, {}), 0);
    canvas.Draw(tex, SDL_FLIP_VERTICAL);
    // No YUV conversion happens on this path, so the colours must match exactly with tolerance 0.
    EXPECT_TRUE(Near(canvas.Pixel(kW / 2, 2), kBlue, 0));
    EXPECT_TRUE(Near(canvas.Pixel(kW / 2, kH - 3), kRed, 0));
}

TEST_F(SdlRender, TextureIsKeptWhileFormatAndSizeStayAndRecreatedOtherwise)
{
    Canvas canvas;
    FramePtr frame = TwoColourFrame(AV_PIX_FMT_YUV420P);
    SDL::SDLTexture tex;
    tex.SetSize(kW, kH);
    ASSERT_EQ(tex.UploadFrame(canvas.renderer, AV_PIX_FMT_YUV420P, frame->data, frame->linesize, {}), 0);
    SDL_Texture* first = tex.Get();
    ASSERT_EQ(tex.UploadFrame(canvas.renderer, AV_PIX_FMT_YUV420P, frame->data, frame->linesize, {}), 0);
    // Uploading again with the same format and size reuses the same SDL_Texture.
    EXPECT_EQ(tex.Get(), first);
    // After a size change the next upload recreates the texture at 32 x 16.
    tex.SetSize(kW / 2, kH / 2);
    ASSERT_EQ(tex.UploadFrame(canvas.renderer, AV_PIX_FMT_YUV420P, frame->data, frame->linesize, {}), 0);
    int w = 0, h = 0;
    SDL_QueryTexture(tex.Get(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, kW / 2);
    EXPECT_EQ(h, kH / 2);
    // Release leaves Get() returning null.
    tex.Release();
    EXPECT_EQ(tex.Get(), nullptr);
}

TEST_F(SdlRender, ConvertedUploadFillsOnlyTheTargetRectangleOfABlendedTexture)
{
    Canvas canvas;
    SDL::SDLTexture subs(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND);
    subs.SetSize(kW, kH);
    // clear=true starts the blended texture fully transparent, which the green check below relies
    // on.
    ASSERT_TRUE(subs.Realloc(canvas.renderer, /*clear=*/true));
    FramePtr frame = TwoColourFrame(AV_PIX_FMT_YUV444P);
    const SDL_Rect target{0, 0, kW, kH};
    // UploadConverted returns the number of rows written, here kH = 32.
    EXPECT_EQ(subs.UploadConverted(AV_PIX_FMT_YUV444P, &target, kW, kH, frame->data, frame->linesize, {}), kH);
    const SDL_Rect half{0, 0, kW / 2, kH};
    SDL::SDLTexture small(SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND);
    small.SetSize(kW, kH);
    ASSERT_TRUE(small.Realloc(canvas.renderer, true));
    FramePtr left = TwoColourFrame(AV_PIX_FMT_YUV444P);
    // Only the 32 x 32 left half is written, taken from the frame's left 32 columns, which are all
    // red.
    EXPECT_EQ(small.UploadConverted(AV_PIX_FMT_YUV444P, &half, kW / 2, kH, left->data, left->linesize, {}), kH);
    canvas.renderer.SetDrawColor(0, 255, 0, 255);  // green shows through the cleared, transparent part
    // Draw clears the canvas to green, and the texture is blended over it.
    canvas.Draw(small);
    EXPECT_TRUE(Near(canvas.Pixel(4, 4), kRed, 12));
    // The right half was never written, so it stays transparent and the green clear shows through
    // exactly.
    EXPECT_TRUE(Near(canvas.Pixel(kW - 4, 4), 0x00FF00, 0));
}

TEST_F(SdlRender, SinkFormatsFollowTheRendererOrderAndEndWithNone)
{
    Canvas canvas;
    const SDL_RendererInfo& info = canvas.renderer.Info();
    ASSERT_GT(info.num_texture_formats, 0u);
    // Like libav's own pixel-format lists, the result ends with AV_PIX_FMT_NONE.
    auto formats = MediaPlayer::SinkPixelFormats(info);
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.back(), AV_PIX_FMT_NONE);
    // The software renderer takes YUV 4:2:0 first: the engine scales it to the view itself.
    ASSERT_TRUE(info.flags & SDL_RENDERER_SOFTWARE);
    EXPECT_EQ(formats.front(), AV_PIX_FMT_YUV420P);
    // After the leading YUV420P, the rest follows the renderer's order, skipping any SDL format
    // AvFormatFor cannot map.
    size_t next = 1;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        AVPixelFormat f = MediaPlayer::AvFormatFor(info.texture_formats[i]);
        if (f == AV_PIX_FMT_NONE) continue;
        ASSERT_LT(next, formats.size());
        EXPECT_EQ(formats[next++], f);
    }
    // Only the terminating NONE follows the renderer's formats, so nothing else was added.
    EXPECT_EQ(next + 1, formats.size());

    // The fake renderer info has flags 0, so it is not a software renderer.
    SDL_RendererInfo fake{};
    fake.num_texture_formats = 3;
    fake.texture_formats[0] = SDL_PIXELFORMAT_NV12;  // not in the table: skipped
    fake.texture_formats[1] = SDL_PIXELFORMAT_IYUV;
    fake.texture_formats[2] = SDL_PIXELFORMAT_ARGB8888;
    // NV12 is dropped, IYUV maps to YUV420P in its own place, and ARGB8888 maps to BGRA.
    EXPECT_EQ(MediaPlayer::SinkPixelFormats(fake),
              (std::vector<AVPixelFormat>{AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA, AV_PIX_FMT_NONE}));
    // With the software flag, YUV420P is placed first and not repeated for IYUV, so the result is
    // the same list.
    fake.flags = SDL_RENDERER_SOFTWARE;  // YUV 4:2:0 once, first
    EXPECT_EQ(MediaPlayer::SinkPixelFormats(fake),
              (std::vector<AVPixelFormat>{AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA, AV_PIX_FMT_NONE}));
}

// The picture's own matrix and range; SDL's guess by height only for untagged pictures.
TEST(PixelFormats, YuvMatrixIsThePicturesOwnAndByHeightWhenUntagged)
{
    using MediaPlayer::YuvMatrix;
    struct Row {
        AVPixelFormat f;
        AVColorRange r;
        AVColorSpace s;
        int height;
        int colorspace;
        bool full;
    } rows[] = {
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AVCOL_SPC_BT709, 1080, SWS_CS_ITU709, true},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_BT709, 480, SWS_CS_ITU709, false},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_SMPTE170M, 1080, SWS_CS_ITU601, false},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AVCOL_SPC_BT470BG, 720, SWS_CS_ITU601, true},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_BT2020_NCL, 480, SWS_CS_BT2020, false},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AVCOL_SPC_BT2020_NCL, 2160, SWS_CS_BT2020, true},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_BT2020_CL, 2160, SWS_CS_BT2020, false},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_SMPTE240M, 1080, SWS_CS_SMPTE240M, false},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED, 1080, SWS_CS_ITU709, false},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED, 576, SWS_CS_ITU601, false},
        {AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED, 480, SWS_CS_ITU601, true},
    };
    // Tagged rows keep their own matrix and range whatever the height. For untagged plain YUV,
    // 1080 lines give BT.709 and 576 give BT.601, while untagged YUVJ is full range.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(av_color_space_name(r.s)) + " " + av_color_range_name(r.r) + " " +
                     std::to_string(r.height));
        const YuvMatrix m = MediaPlayer::YuvMatrixFor(r.f, r.r, r.s, r.height);
        EXPECT_EQ(m.swsColorspace, r.colorspace);
        EXPECT_EQ(m.fullRange, r.full);
    }
}

// SDL's YUV textures know full and limited BT.601 and limited BT.709, nothing else.
TEST(PixelFormats, SdlYuvModeOnlyForTheMatricesSdlApplies)
{
    using Mode = std::optional<SDL_YUV_CONVERSION_MODE>;
    // nullopt means SDL has no matching conversion mode. For those pictures, libswscale has to
    // convert with the picture's own matrix.
    struct Row {
        int colorspace;
        bool full;
        Mode want;
    } rows[] = {
        {SWS_CS_ITU601, true, SDL_YUV_CONVERSION_JPEG},
        {SWS_CS_ITU601, false, SDL_YUV_CONVERSION_BT601},
        {SWS_CS_ITU709, false, SDL_YUV_CONVERSION_BT709},
        {SWS_CS_ITU709, true, std::nullopt},
        {SWS_CS_BT2020, false, std::nullopt},
        {SWS_CS_BT2020, true, std::nullopt},
        {SWS_CS_SMPTE240M, false, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MediaPlayer::SdlYuvModeFor({r.colorspace, r.full}), r.want) << r.colorspace << " " << r.full;
}

// A picture of one YUV colour.
FramePtr PlainYuvFrame(int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    // Chroma sizes round up for odd dimensions: a 5 x 3 picture gets 3 x 2 chroma planes.
    FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
    for (int row = 0; row < h; ++row) std::memset(f->data[0] + row * f->linesize[0], y, w);
    for (int row = 0; row < (h + 1) / 2; ++row) {
        std::memset(f->data[1] + row * f->linesize[1], u, (w + 1) / 2);
        std::memset(f->data[2] + row * f->linesize[2], v, (w + 1) / 2);
    }
    return f;
}

// Guards against the scaled upload dropping the picture's matrix or range (colours shifted), in
// the one-pass conversion at the picture's size and in the two passes to another size.
TEST_F(SdlRender, ScaledUploadConvertsWithThePicturesMatrixAndRange)
{
    // Each row gives the YUV of one colour and the matrix to read it with. Reading BT.709 red as
    // BT.601 must give 0xE90002, and limited black read as full must give 0x101010. These show the
    // matrix and range are really applied.
    struct Row {
        const char* name;
        uint8_t y, u, v;
        int colorspace;
        bool full;
        uint32_t want;
    } rows[] = {
        {"red, BT.601 limited", 81, 90, 240, SWS_CS_ITU601, false, kRed},
        {"red, BT.709 limited", 63, 102, 240, SWS_CS_ITU709, false, kRed},
        {"red, BT.601 full", 76, 85, 255, SWS_CS_ITU601, true, kRed},
        {"red, BT.709 full", 54, 99, 255, SWS_CS_ITU709, true, kRed},
        {"red, BT.2020 limited", 74, 97, 240, SWS_CS_BT2020, false, kRed},
        {"BT.709 red read as BT.601", 63, 102, 240, SWS_CS_ITU601, false, 0xE90002},
        {"black, limited", 16, 128, 128, SWS_CS_ITU709, false, 0x000000},
        {"limited black read as full", 16, 128, 128, SWS_CS_ITU601, true, 0x101010},
    };
    // RGB888 (an X server's 24-bit window) is BGR0 to libswscale, which it keeps as BGRA: its cached
    // context was made anew with BT.601 for every picture after the first of a matrix (regression).
    for (uint32_t target : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        // Three sizes: the picture's own size, half size, and three quarters.
        for (PixelSize size : {PixelSize{kW, kH}, PixelSize{kW / 2, kH / 2}, PixelSize{kW * 3 / 4, kH * 3 / 4}}) {
            Canvas canvas(size.w, size.h);
            SDL::SDLTexture texture;
            texture.SetSize(size.w, size.h);
            for (const Row& r : rows) {
                // Each row is uploaded twice, so the second picture runs through whatever scaler
                // state the first left cached.
                for (int picture = 0; picture < 2; ++picture) {
                    SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(size.w) + " into " +
                                 SDL_GetPixelFormatName(target) + ", picture " + std::to_string(picture));
                    FramePtr f = PlainYuvFrame(kW, kH, r.y, r.u, r.v);
                    ASSERT_TRUE(f);
                    // UploadScaled returns the number of rows written, which is the target height.
                    ASSERT_EQ(texture.UploadScaled(canvas.renderer, target, AV_PIX_FMT_YUV420P, kW, kH, f->data,
                                                   f->linesize, SWS_BILINEAR, r.colorspace, r.full),
                              size.h);
                    // The texture keeps the size set by SetSize, not the 64-pixel width of the
                    // source.
                    EXPECT_EQ(texture.Width(), size.w);
                    canvas.Draw(texture);
                    EXPECT_TRUE(Near(canvas.Pixel(size.w / 2, size.h / 2), r.want, 8));
                }
            }
        }
    }
}

// Regression: a full-range BT.709 or a BT.2020 picture went into a YUV texture and SDL drew it
// with BT.601 or limited BT.709 (red came out as 232,0,0 or 255,14,2). What SDL cannot apply is
// converted by libswscale with the picture's own matrix; both ways give the same colour.
TEST_F(SdlRender, YuvUploadUsesThePicturesMatrixWhereverItIsConverted)
{
    struct Row {
        const char* name;
        uint8_t y, u, v;
        int colorspace;
        bool full;
        bool sdlConverts;
    } rows[] = {
        {"BT.601 limited", 81, 90, 240, SWS_CS_ITU601, false, true},
        {"BT.601 full", 76, 85, 255, SWS_CS_ITU601, true, true},
        {"BT.709 limited", 63, 102, 240, SWS_CS_ITU709, false, true},
        {"BT.709 full", 54, 99, 255, SWS_CS_ITU709, true, false},
        {"BT.2020 limited", 74, 97, 240, SWS_CS_BT2020, false, false},
        {"BT.2020 full", 67, 92, 255, SWS_CS_BT2020, true, false},
    };
    Canvas canvas;
    SDL::SDLTexture texture;
    texture.SetSize(kW, kH);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FramePtr f = PlainYuvFrame(kW, kH, r.y, r.u, r.v);
        ASSERT_TRUE(f);
        // The matrix is passed as {colorspace, full}, the YuvMatrix that SdlYuvModeFor is given
        // above.
        ASSERT_EQ(
            texture.UploadFrame(canvas.renderer, AV_PIX_FMT_YUV420P, f->data, f->linesize, {r.colorspace, r.full}), 0);
        // The texture stays IYUV only when SDL has a matching mode. Otherwise the picture is
        // converted into ARGB8888.
        EXPECT_EQ(texture.Format(),
                  static_cast<uint32_t>(r.sdlConverts ? SDL_PIXELFORMAT_IYUV : SDL_PIXELFORMAT_ARGB8888));
        // SDL's YUV conversion mode is a global setting. It is set to the texture's mode for this
        // draw and then put back to automatic, so later draws are unaffected.
        SDL_SetYUVConversionMode(texture.YuvMode());
        canvas.Draw(texture);
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_AUTOMATIC);
        EXPECT_TRUE(Near(canvas.Pixel(kW / 2, kH / 2), kRed, 6));
    }
}

// Each half of a two-colour picture stays on its side when the picture is scaled down.
TEST_F(SdlRender, ScaledUploadKeepsThePictureInPlace)
{
    FramePtr f = TwoColourFrame(AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(f);
    Canvas canvas(kW / 2, kH / 2);
    SDL::SDLTexture texture;
    texture.SetSize(kW / 2, kH / 2);
    // Halving the picture puts the colour edge at x = 16.
    ASSERT_GT(texture.UploadScaled(canvas.renderer, SDL_PIXELFORMAT_RGB888, AV_PIX_FMT_YUV420P, kW, kH, f->data,
                                   f->linesize, SWS_BICUBIC, SWS_CS_ITU601, false),
              0);
    EXPECT_EQ(texture.Format(), static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888));
    canvas.Draw(texture);
    // Samples at x = 2 and x = 29, clear of the edge. The tolerance is wider because bicubic
    // scaling blurs pixels near it.
    EXPECT_TRUE(Near(canvas.Pixel(2, 8), kRed, 24));
    EXPECT_TRUE(Near(canvas.Pixel(kW / 2 - 3, 8), kBlue, 24));
}

TEST(PixelFormats, FlipSettingGivesFlipAndAngle)
{
    // From the rows: values 1 to 7 flip horizontally and turn 45 degrees times the value. Values 8
    // to 14 flip vertically and turn 45 times (value - 7). Values 15 to 17 do not flip and turn 90
    // times (value - 14).
    struct Row {
        int value;
        bool valid;
        SDL_RendererFlip flip;
        double angle;
    } rows[] = {
        {0, true, SDL_FLIP_NONE, 0},         {1, true, SDL_FLIP_HORIZONTAL, 45}, {4, true, SDL_FLIP_HORIZONTAL, 180},
        {7, true, SDL_FLIP_HORIZONTAL, 315}, {8, true, SDL_FLIP_VERTICAL, 45},   {9, true, SDL_FLIP_VERTICAL, 90},
        {14, true, SDL_FLIP_VERTICAL, 315},  {15, true, SDL_FLIP_NONE, 90},      {17, true, SDL_FLIP_NONE, 270},
        {18, false, SDL_FLIP_NONE, 0},       {-1, false, SDL_FLIP_NONE, 0}};
    for (const Row& r : rows) {
        // fa starts at no flip and 0 degrees, so invalid values must end there too.
        MediaPlayer::FlipAngle fa{SDL_FLIP_NONE, 0.0};
        EXPECT_EQ(MediaPlayer::FlipFromSetting(r.value, fa), r.valid) << r.value;
        EXPECT_EQ(fa.flip, r.flip) << r.value;
        EXPECT_DOUBLE_EQ(fa.angle, r.angle) << r.value;
    }
}

TEST(PixelFormats, AlphaFormatsBlendOthersDoNot)
{
    for (AVPixelFormat f : {AV_PIX_FMT_ARGB, AV_PIX_FMT_RGBA, AV_PIX_FMT_ABGR, AV_PIX_FMT_BGRA})
        EXPECT_EQ(MediaPlayer::BlendModeFor(f), SDL_BLENDMODE_BLEND);
    for (AVPixelFormat f : {AV_PIX_FMT_BGR0, AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24})
        EXPECT_EQ(MediaPlayer::BlendModeFor(f), SDL_BLENDMODE_NONE);
}

TEST_F(SdlRender, EngineRendererIsCreatedOnAWindowAndFailsWithout)
{
    // The software driver keeps the GPU drivers (and their leaks at unload) out of the test.
    SDL::SetRenderDriverHint("software");
    // Turns off SDL's framebuffer acceleration so the hidden window's surface also stays in
    // software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL::SDLWindow window;
    ASSERT_TRUE(window.Create("t", 64, 48, SDL_WINDOW_HIDDEN)) << SDL_GetError();
    SDL::SDLRenderer renderer;
    bool disabled = false;
    // Creation succeeds on the window and leaves disabled false.
    EXPECT_TRUE(SDL::CreateEngineRenderer(renderer, window.Get(), {}, disabled));
    EXPECT_FALSE(disabled);
    EXPECT_GT(renderer.Info().num_texture_formats, 0u);
    EXPECT_STREQ(renderer.Info().name, "software");
    renderer.Destroy();

    SDL::SDLRenderer none;
    // A null window fails and reports the renderer as disabled.
    EXPECT_FALSE(SDL::CreateEngineRenderer(none, nullptr, {}, disabled));
    EXPECT_TRUE(disabled);
}

TEST(RenderHints, SoftwareRasterisersAreRecognisedAndScaleQualityNamed)
{
    // Recognises the llvmpipe and softpipe renderer strings as software; a hardware name and null
    // give false.
    EXPECT_TRUE(SDL::IsSoftwareGlRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(SDL::IsSoftwareGlRenderer("Gallium 0.4 on softpipe"));
    EXPECT_FALSE(SDL::IsSoftwareGlRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(SDL::IsSoftwareGlRenderer(nullptr));
    const char* names[] = {"nearest", "linear", "best"};
    for (int mode = 0; mode < 3; ++mode) {
        SDL::SetScaleQualityHint(mode);
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), names[mode]);
    }
    // Any mode above the three named ones is written as "best".
    SDL::SetScaleQualityHint(7);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "best");
    // The engine's own scaling follows the same hint.
    const int flags[] = {SWS_POINT, SWS_BILINEAR, SWS_BICUBIC};
    // Quality modes map to libswscale flags in order: nearest to point, linear to bilinear, best
    // to bicubic.
    for (int mode = 0; mode < 3; ++mode) {
        SDL::SetScaleQualityHint(mode);
        EXPECT_EQ(SDL::ScalerFlagsForScaleQuality(), flags[mode]) << mode;
    }
    // The numeric form "1" maps like "linear" does.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    EXPECT_EQ(SDL::ScalerFlagsForScaleQuality(), SWS_BILINEAR);
}

// Guards against probing OpenGL (a costly context on llvmpipe) where no GPU device can be opened,
// and against skipping the probe where one can.
TEST(RenderHints, HardwareGlNeedsARenderNodeOrTheNvidiaDevice)
{
    namespace fs = std::filesystem;
    // Up to two files to create, as paths under the fake device directory.
    struct Case {
        const char* files[2];
        bool possible;
    } const cases[] = {
        {{nullptr, nullptr}, false},
        {{"dri/card0", nullptr}, false},
        {{"dri/card0", "dri/renderD128"}, true},
        {{"nvidiactl", nullptr}, true},
    };
    // Each case uses a fresh temporary directory. Only a render node or nvidiactl makes hardware
    // GL possible; a card node alone does not.
    for (const Case& c : cases) {
        const fs::path root = pelmora_test::MakeTempDir();
        for (const char* file : c.files) {
            if (!file) continue;
            fs::create_directories((root / file).parent_path());
            // Creates the file with a single byte.
            std::ofstream(root / file).put('\0');
        }
        EXPECT_EQ(SDL::HardwareGlPossible(root.c_str()), c.possible) << (c.files[0] ? c.files[0] : "empty");
        fs::remove_all(root);
    }
}

}  // namespace
