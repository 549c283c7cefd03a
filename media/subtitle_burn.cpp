// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/subtitle_burn.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "media/pixel_format_table.h"
#include "media/sws_convert_ctx.h"

namespace MediaPlayer {

namespace {

// A YUVA420P image owned for one blend.
struct YuvaImage {
    // The four plane pointers all point into one block that av_image_alloc returns, with data[0]
    // at its start, so freeing data[0] in the destructor releases every plane.
    uint8_t* data[4] = {};
    int linesize[4] = {};
    YuvaImage() = default;
    YuvaImage(const YuvaImage&) = delete;
    YuvaImage& operator=(const YuvaImage&) = delete;
    ~YuvaImage() { av_freep(&data[0]); }
    int Allocate(int width, int height)
    {
        // The 16-byte alignment pads each linesize, so rows are walked with linesize rather than
        // width.
        int ret = av_image_alloc(data, linesize, width, height, AV_PIX_FMT_YUVA420P, 16);
        if (ret < 0) av_log(nullptr, AV_LOG_FATAL, "Cannot allocate subtitle data\n");
        return ret;
    }
};

uint8_t Mix(int under, int over, int alpha)
{
    // Weighted average with alpha out of 255: alpha 0 keeps the picture and alpha 255 takes the
    // overlay. For example, under 16, over 235 and alpha 128 give (127*16 + 128*235)/255 = 125.
    return static_cast<uint8_t>(((255 - alpha) * under + alpha * over) / 255);
}

}  // namespace

bool CanBurnInto(const AVFrame* picture)
{
    // YUVJ420P has the same three 8-bit planes as YUV420P, so both can be blended in place.
    return picture && (picture->format == AV_PIX_FMT_YUV420P || picture->format == AV_PIX_FMT_YUVJ420P) &&
           picture->data[0] && picture->data[1] && picture->data[2];
}

AVFrame* ConvertForBurnIn(const AVFrame* picture, SwsConvertCtx& scaler)
{
    AVFrame* converted = av_frame_alloc();
    if (!converted) return nullptr;
    converted->format = AV_PIX_FMT_YUV420P;
    converted->width = picture->width;
    converted->height = picture->height;
    // av_frame_copy_props carries timestamps and other frame properties over to the copy. Any
    // failed step frees the new frame, so the caller gets either a complete copy or null.
    if (av_frame_get_buffer(converted, 32) < 0 || av_frame_copy_props(converted, picture) < 0 ||
        !scaler.Prepare(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), picture->width,
                        picture->height, AV_PIX_FMT_YUV420P, 0) ||
        scaler.Scale(picture->data, picture->linesize, 0, picture->height, converted->data, converted->linesize) <= 0) {
        av_frame_free(&converted);
        return nullptr;
    }
    // libswscale writes RGB as limited-range BT.601 YUV: the copy says so, for whoever reads it back.
    if (!IsYuvFormat(static_cast<AVPixelFormat>(picture->format))) {
        converted->colorspace = AVCOL_SPC_SMPTE170M;
        converted->color_range = AVCOL_RANGE_MPEG;
    }
    return converted;
}

void BlendYuva420p(AVFrame* picture, const uint8_t* const image[4], const int linesize[4], int width, int height, int x,
                   int y)
{
    // Width and height are clamped first, so that picture size minus width stays at or above zero
    // for the x and y clamps. For example, a 2000-wide image on a 1920 picture becomes 1920 wide
    // at x 0.
    width = std::clamp(width, 0, picture->width);
    height = std::clamp(height, 0, picture->height);
    x = std::clamp(x, 0, picture->width - width);
    y = std::clamp(y, 0, picture->height - height);
    for (int j = 0; j < height; ++j) {
        uint8_t* luma = picture->data[0] + static_cast<ptrdiff_t>(y + j) * picture->linesize[0] + x;
        const uint8_t* over = image[0] + static_cast<ptrdiff_t>(j) * linesize[0];
        const uint8_t* alpha = image[3] + static_cast<ptrdiff_t>(j) * linesize[3];
        for (int i = 0; i < width; ++i) luma[i] = Mix(luma[i], over[i], alpha[i]);
    }
    // Chroma has half the resolution in both directions, so each chroma sample takes the mean
    // alpha of its 2x2 luma block. With an odd height or width, the last row or column gets luma
    // only.
    for (int j = 0; j < height / 2; ++j) {
        const uint8_t* a0 = image[3] + static_cast<ptrdiff_t>(2 * j) * linesize[3];
        const uint8_t* a1 = a0 + linesize[3];
        for (int plane = 1; plane <= 2; ++plane) {
            uint8_t* chroma =
                picture->data[plane] + static_cast<ptrdiff_t>(y / 2 + j) * picture->linesize[plane] + x / 2;
            const uint8_t* over = image[plane] + static_cast<ptrdiff_t>(j) * linesize[plane];
            for (int i = 0; i < width / 2; ++i) {
                const int a = (a0[2 * i] + a0[2 * i + 1] + a1[2 * i] + a1[2 * i + 1]) / 4;
                chroma[i] = Mix(chroma[i], over[i], a);
            }
        }
    }
}

int BurnBitmapRect(AVFrame* picture, const AVSubtitleRect& rect, int canvas_width, int canvas_height,
                   SwsConvertCtx& scaler)
{
    // The bitmap needs data[0] (palette indices) and data[1] (the palette) for the PAL8 conversion
    // below. Any other rectangle is skipped with 0 and counts as no error.
    if (rect.type != SUBTITLE_BITMAP || rect.w <= 0 || rect.h <= 0 || !rect.data[0] || !rect.data[1]) return 0;
    if (canvas_width <= 0 || canvas_height <= 0) return 0;
    // The size is scaled from canvas to picture: rect.w 360 on a 720 canvas in a 1920 picture
    // gives 960.
    const int width = static_cast<int>(static_cast<int64_t>(rect.w) * picture->width / canvas_width);
    const int height = static_cast<int>(static_cast<int64_t>(rect.h) * picture->height / canvas_height);
    if (width <= 0 || height <= 0) return 0;
    YuvaImage image;
    int ret = image.Allocate(width, height);
    if (ret < 0) return ret;
    if (!scaler.Prepare(rect.w, rect.h, AV_PIX_FMT_PAL8, width, height, AV_PIX_FMT_YUVA420P, 0)) return AVERROR(EINVAL);
    const uint8_t* const source[4] = {rect.data[0], rect.data[1], nullptr, nullptr};
    const int source_linesize[4] = {rect.linesize[0], rect.linesize[1], 0, 0};
    if (scaler.Scale(source, source_linesize, 0, rect.h, image.data, image.linesize) <= 0) return AVERROR(EINVAL);
    // The position scales by the same width/rect.w factor as the size. With rect.x 100, rect.w 360
    // and width 960, x is 266.
    const int x = static_cast<int>(static_cast<int64_t>(width) * rect.x / rect.w);
    const int y = static_cast<int>(static_cast<int64_t>(height) * rect.y / rect.h);
    BlendYuva420p(picture, image.data, image.linesize, width, height, x, y);
    return 0;
}

int BurnBgra(AVFrame* picture, const uint8_t* pixels, int pitch, int width, int height, SwsConvertCtx& scaler)
{
    // Nothing to draw is no error.
    if (!pixels || width <= 0 || height <= 0) return 0;
    YuvaImage image;
    int ret = image.Allocate(width, height);
    if (ret < 0) return ret;
    if (!scaler.Prepare(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUVA420P, 0)) return AVERROR(EINVAL);
    const uint8_t* const source[4] = {pixels, nullptr, nullptr, nullptr};
    const int source_linesize[4] = {pitch, 0, 0, 0};
    if (scaler.Scale(source, source_linesize, 0, height, image.data, image.linesize) <= 0) return AVERROR(EINVAL);
    // The image is placed at the picture's origin; a larger image is cut to the picture by
    // BlendYuva420p's clamping.
    BlendYuva420p(picture, image.data, image.linesize, width, height, 0, 0);
    return 0;
}

}  // namespace MediaPlayer
