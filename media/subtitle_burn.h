// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct AVFrame;
struct AVSubtitleRect;

namespace MediaPlayer {

class SwsConvertCtx;

// Burn-in of subtitles into a copy of a picture for snapshots. Only planar 8-bit YUV 4:2:0
// pictures take subtitles; the others are saved as they are.
bool CanBurnInto(const AVFrame* picture);

// A YUV 4:2:0 copy of a picture in another format (the software renderer gets packed RGB), so
// subtitles can be burned into it; null on failure.
AVFrame* ConvertForBurnIn(const AVFrame* picture, SwsConvertCtx& scaler);

// Blends a YUVA420P image of width x height at (x, y) into the picture; the rectangle is first
// clamped into the picture.
void BlendYuva420p(AVFrame* picture, const uint8_t* const image[4], const int linesize[4], int width, int height, int x,
                   int y);

// One palette rectangle of a subtitle drawn on a canvas of canvas_width x canvas_height, scaled to
// the picture's size and blended. 0 or a negative error.
int BurnBitmapRect(AVFrame* picture, const AVSubtitleRect& rect, int canvas_width, int canvas_height,
                   SwsConvertCtx& scaler);

// A packed BGRA image (alpha = coverage) of the picture's size, blended at 0, 0. 0 or a negative error.
int BurnBgra(AVFrame* picture, const uint8_t* pixels, int pitch, int width, int height, SwsConvertCtx& scaler);

}  // namespace MediaPlayer
