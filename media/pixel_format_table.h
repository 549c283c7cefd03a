// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <SDL_blendmode.h>
#include <SDL_render.h>
#include <SDL_surface.h>

#include "media/yuv_matrix.h"

namespace MediaPlayer {

// A decoded picture format that SDL can show as it is, and the texture format that takes it.
struct PixelFormatEntry {
    AVPixelFormat av;
    uint32_t sdl;
};

// The formats shown without conversion, in the order lists are built from.
std::span<const PixelFormatEntry> PixelFormatTable();

// SDL_PIXELFORMAT_UNKNOWN when the format needs conversion.
uint32_t SdlFormatFor(AVPixelFormat format);
// AV_PIX_FMT_NONE when no decoded format maps to the texture format.
AVPixelFormat AvFormatFor(uint32_t sdlFormat);

// The renderer's texture formats that have a match in the table, in the renderer's order,
// terminated by AV_PIX_FMT_NONE (the shape a buffer sink wants). SDL's software renderer also
// takes YUV 4:2:0 planar, first: the engine converts and scales such pictures to the view's size
// in one scaler pass rather than converting them at full size in the filter graph.
std::vector<AVPixelFormat> SinkPixelFormats(const SDL_RendererInfo& info);

// Pictures with an alpha channel are blended; everything else is copied opaque.
SDL_BlendMode BlendModeFor(AVPixelFormat format);

// YUV pictures (not RGB, not palettes) are converted to RGB with a matrix and a range.
bool IsYuvFormat(AVPixelFormat format);

// The picture's own matrix (BT.601, BT.709, BT.2020, SMPTE 240M, FCC); untagged ones BT.601 up to
// 576 lines and BT.709 above. Full range when tagged so or stored in a YUVJ format.
YuvMatrix YuvMatrixFor(AVPixelFormat format, AVColorRange range, AVColorSpace space, int height);

// SDL's conversion mode that applies `matrix` exactly to a YUV texture. SDL knows BT.601 in both
// ranges and limited BT.709 only: none for the others (full-range BT.709, BT.2020, ...), whose
// pictures libswscale converts to RGB instead.
std::optional<SDL_YUV_CONVERSION_MODE> SdlYuvModeFor(const YuvMatrix& matrix);

// The user's flip setting (0 to 14) as an SDL flip and a rotation angle in degrees.
struct FlipAngle {
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    double angle = 0.0;
};
// 1 to 7: mirrored left to right and turned 45° steps, 8 to 14: mirrored top to bottom and turned;
// 15 to 17: turned 90°, 180°, 270° without a mirror. False (and `out` untouched) for other values.
bool FlipFromSetting(int value, FlipAngle& out);

}  // namespace MediaPlayer
