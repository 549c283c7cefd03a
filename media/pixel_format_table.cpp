// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/pixel_format_table.h"

#include <algorithm>
#include <array>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace MediaPlayer {

// Compilation fails unless a default YuvMatrix uses the BT.601 matrix.
static_assert(YuvMatrix{}.swsColorspace == SWS_CS_ITU601);

namespace {

// FFmpeg names packed formats by byte order in memory and SDL by order within a native word. On
// little-endian this pairs BGRA with ARGB8888.
constexpr std::array<PixelFormatEntry, 19> kTable{{
    {AV_PIX_FMT_RGB8, SDL_PIXELFORMAT_RGB332},     {AV_PIX_FMT_RGB444LE, SDL_PIXELFORMAT_RGB444},
    {AV_PIX_FMT_RGB555LE, SDL_PIXELFORMAT_RGB555}, {AV_PIX_FMT_BGR555LE, SDL_PIXELFORMAT_BGR555},
    {AV_PIX_FMT_RGB565LE, SDL_PIXELFORMAT_RGB565}, {AV_PIX_FMT_BGR565LE, SDL_PIXELFORMAT_BGR565},
    {AV_PIX_FMT_RGB24, SDL_PIXELFORMAT_RGB24},     {AV_PIX_FMT_BGR24, SDL_PIXELFORMAT_BGR24},
    {AV_PIX_FMT_BGR0, SDL_PIXELFORMAT_RGB888},     {AV_PIX_FMT_RGB0, SDL_PIXELFORMAT_BGR888},
    {AV_PIX_FMT_0BGR, SDL_PIXELFORMAT_RGBX8888},   {AV_PIX_FMT_0RGB, SDL_PIXELFORMAT_BGRX8888},
    {AV_PIX_FMT_BGRA, SDL_PIXELFORMAT_ARGB8888},   {AV_PIX_FMT_ABGR, SDL_PIXELFORMAT_RGBA8888},
    {AV_PIX_FMT_RGBA, SDL_PIXELFORMAT_ABGR8888},   {AV_PIX_FMT_ARGB, SDL_PIXELFORMAT_BGRA8888},
    {AV_PIX_FMT_YUV420P, SDL_PIXELFORMAT_IYUV},    {AV_PIX_FMT_YUYV422, SDL_PIXELFORMAT_YUY2},
    {AV_PIX_FMT_UYVY422, SDL_PIXELFORMAT_UYVY},
}};

}  // namespace

std::span<const PixelFormatEntry> PixelFormatTable()
{
    return kTable;
}

uint32_t SdlFormatFor(AVPixelFormat format)
{
    // Linear search where the first match wins. Unmapped formats give SDL_PIXELFORMAT_UNKNOWN.
    for (const auto& e : kTable)
        if (e.av == format) return e.sdl;
    return SDL_PIXELFORMAT_UNKNOWN;
}

AVPixelFormat AvFormatFor(uint32_t sdlFormat)
{
    for (const auto& e : kTable)
        if (e.sdl == sdlFormat) return e.av;
    return AV_PIX_FMT_NONE;
}

std::vector<AVPixelFormat> SinkPixelFormats(const SDL_RendererInfo& info)
{
    std::vector<AVPixelFormat> formats;
    // A software renderer gets YUV420P first, so it leads the list.
    if (info.flags & SDL_RENDERER_SOFTWARE) formats.push_back(AV_PIX_FMT_YUV420P);
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        AVPixelFormat f = AvFormatFor(info.texture_formats[i]);
        // SDL formats without an FFmpeg match are skipped, and duplicates are dropped.
        if (f != AV_PIX_FMT_NONE && std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
    }
    // The list ends with AV_PIX_FMT_NONE, so data() can serve as a NONE-terminated list.
    formats.push_back(AV_PIX_FMT_NONE);
    return formats;
}

SDL_BlendMode BlendModeFor(AVPixelFormat format)
{
    // Only these four formats carry alpha and get blending.
    switch (format) {
        case AV_PIX_FMT_ARGB:
        case AV_PIX_FMT_RGBA:
        case AV_PIX_FMT_ABGR:
        case AV_PIX_FMT_BGRA:
            return SDL_BLENDMODE_BLEND;
        default:
            return SDL_BLENDMODE_NONE;
    }
}

bool IsYuvFormat(AVPixelFormat format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // YUV here means a format that is neither RGB nor palette and has at least three components.
    // NV12 counts, one-component gray does not.
    return desc && !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) && desc->nb_components >= 3;
}

YuvMatrix YuvMatrixFor(AVPixelFormat format, AVColorRange range, AVColorSpace space, int height)
{
    // Full range comes from the range tag or from one of the YUVJ formats, whatever the tag says.
    const bool full = range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
                      format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
    switch (space) {
        case AVCOL_SPC_BT709:
            return {SWS_CS_ITU709, full};
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return {SWS_CS_ITU601, full};
        case AVCOL_SPC_SMPTE240M:
            return {SWS_CS_SMPTE240M, full};
        case AVCOL_SPC_FCC:
            return {SWS_CS_FCC, full};
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return {SWS_CS_BT2020, full};
        default:
            break;
    }
    // Untagged video picks its matrix by height. 480 lines gives BT.601, 720 lines gives BT.709.
    constexpr int kStandardDefinitionLines = 576;
    return {height <= kStandardDefinitionLines ? SWS_CS_ITU601 : SWS_CS_ITU709, full};
}

std::optional<SDL_YUV_CONVERSION_MODE> SdlYuvModeFor(const YuvMatrix& matrix)
{
    // SDL offers only these modes. Full-range BT.709 and every other matrix give nullopt.
    if (matrix.swsColorspace == SWS_CS_ITU601)
        return matrix.fullRange ? SDL_YUV_CONVERSION_JPEG : SDL_YUV_CONVERSION_BT601;
    if (matrix.swsColorspace == SWS_CS_ITU709 && !matrix.fullRange) return SDL_YUV_CONVERSION_BT709;
    return std::nullopt;
}

bool FlipFromSetting(int value, FlipAngle& out)
{
    // 1–7 flip horizontally and 8–14 vertically, each with 45° steps. 15–17 turn 90°, 180° or 270°
    // unflipped. For example, 10 gives a vertical flip with 135°. On false, out is left unchanged.
    if (value == 0) {
        out = {SDL_FLIP_NONE, 0.0};
    } else if (value >= 1 && value <= 7) {
        out = {SDL_FLIP_HORIZONTAL, 45.0 * value};
    } else if (value >= 8 && value <= 14) {
        out = {SDL_FLIP_VERTICAL, 45.0 * (value - 7)};
    } else if (value >= 15 && value <= 17) {
        out = {SDL_FLIP_NONE, 90.0 * (value - 14)};
    } else {
        return false;
    }
    return true;
}

}  // namespace MediaPlayer
