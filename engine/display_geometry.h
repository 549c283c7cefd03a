// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace MediaPlayer {

struct PixelSize {
    int w = 0;
    int h = 0;
    bool operator==(const PixelSize&) const = default;
};

struct FloatRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FloatRect&) const = default;
};

// The renderer's logical size for an aspect mode (0 fit to window, 1 picture size, 2 to 7 the
// ratios 1:1, 4:3, 16:9, 16:10, 2:1, 5:4); none for other modes (the logical size stays as it is).
std::optional<PixelSize> LogicalSizeFor(int aspectMode, PixelSize window, PixelSize picture);

// Where SDL puts a logical area inside the window: the largest rectangle of the logical size's
// proportions, centred, and the scale from logical to window pixels.
struct LogicalViewport {
    int x = 0, y = 0, w = 0, h = 0;
    float scale = 1.0f;
};
LogicalViewport ViewportFor(PixelSize window, PixelSize logical);

// The picture's destination in logical coordinates: none (the whole logical area) at zoom 1,
// else the logical area times zoom about its centre. In aspect mode 1 the logical area is the
// picture's own rectangle; in the other modes it is what the picture fills at zoom 1, so that a
// zoom grows the picture on screen whatever the logical size (a 1 x 1 area would otherwise make
// zoom 2 a picture hundreds of times the window).
std::optional<FloatRect> ZoomDestination(float zoom, PixelSize logical);

// A rectangle in the picture's pixels in logical coordinates (the same in aspect mode 1).
FloatRect PictureToLogical(const FloatRect& r, PixelSize picture, PixelSize logical);

// A rectangle in logical coordinates in window pixels relative to the viewport. The picture is
// drawn this way rather than through SDL's own logical size, whose render scale makes SDL's
// software renderer misplace rotated copies.
FloatRect ToViewportPixels(const LogicalViewport& viewport, const FloatRect& logicalRect);

// Where a picture scaled beforehand to its size on screen is copied 1:1, in whole viewport pixels:
// the destination in viewport pixels (none: the whole viewport) rounded, when it is not turned and
// lies inside the viewport. None otherwise: the renderer then scales the picture as it copies it.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};
std::optional<PixelRect> PrescaledRect(const LogicalViewport& viewport, const std::optional<FloatRect>& dst,
                                       double angle);

// The window rectangle covered by a destination rotated by `angle` degrees about its centre
// (flips mirror the content only), before clipping to the viewport.
FloatRect DrawnPictureRect(PixelSize window, PixelSize logical, float zoom, double angle);

}  // namespace MediaPlayer
