// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/display_geometry.h"

#include <cmath>

namespace MediaPlayer {

std::optional<PixelSize> LogicalSizeFor(int aspectMode, PixelSize window, PixelSize picture)
{
    // Mode 0 makes the logical size the window itself, so nothing is letterboxed. Mode 1 uses the
    // picture's own pixels.
    switch (aspectMode) {
        case 0:
            return window;
        case 1:
            return picture;
        case 2:
            return PixelSize{1, 1};
        case 3:
            return PixelSize{4, 3};
        case 4:
            return PixelSize{16, 9};
        case 5:
            return PixelSize{16, 10};
        case 6:
            return PixelSize{2, 1};
        case 7:
            return PixelSize{5, 4};
        default:
            return std::nullopt;
    }
}

// Mirrors SDL 2's letterboxing of a logical size (no integer scaling, no overscan).
LogicalViewport ViewportFor(PixelSize window, PixelSize logical)
{
    LogicalViewport v;
    // With any size zero or negative, the whole window is used at scale 1.
    if (logical.w <= 0 || logical.h <= 0 || window.w <= 0 || window.h <= 0) {
        v.w = window.w;
        v.h = window.h;
        return v;
    }
    const float want = static_cast<float>(logical.w) / logical.h;
    const float real = static_cast<float>(window.w) / window.h;
    // Ratios that match within 0.0001 fill the window, with no bars.
    if (std::fabs(want - real) < 0.0001f) {
        v.scale = static_cast<float>(window.w) / logical.w;
        v.w = window.w;
        v.h = window.h;
    } else if (want > real) {
        v.scale = static_cast<float>(window.w) / logical.w;
        v.w = window.w;
        v.h = static_cast<int>(std::floor(logical.h * v.scale));
        v.y = (window.h - v.h) / 2;
    } else {
        // A taller area fits the height instead. A 4x3 area in 1920x1080 gives scale 360, width
        // 1440 and x 240.
        v.scale = static_cast<float>(window.h) / logical.h;
        v.h = window.h;
        v.w = static_cast<int>(std::floor(logical.w * v.scale));
        v.x = (window.w - v.w) / 2;
    }
    return v;
}

std::optional<FloatRect> ZoomDestination(float zoom, PixelSize logical)
{
    if (zoom == 1.0f) return std::nullopt;
    // The area grows about its centre. 100x50 at zoom 2 becomes 200x100 at (-50, -25).
    const float w = logical.w * zoom, h = logical.h * zoom;
    return FloatRect{-(w - logical.w) / 2, -(h - logical.h) / 2, w, h};
}

FloatRect PictureToLogical(const FloatRect& r, PixelSize picture, PixelSize logical)
{
    if (picture.w <= 0 || picture.h <= 0) return r;
    // Each axis scales on its own, so a picture and a logical size of different shapes stretch the
    // rectangle. A picture with no size returns it unchanged.
    const float sx = static_cast<float>(logical.w) / picture.w, sy = static_cast<float>(logical.h) / picture.h;
    return FloatRect{r.x * sx, r.y * sy, r.w * sx, r.h * sy};
}

FloatRect ToViewportPixels(const LogicalViewport& viewport, const FloatRect& r)
{
    // The viewport's offset is not added: the result is relative to the viewport.
    return FloatRect{r.x * viewport.scale, r.y * viewport.scale, r.w * viewport.scale, r.h * viewport.scale};
}

std::optional<PixelRect> PrescaledRect(const LogicalViewport& viewport, const std::optional<FloatRect>& dst,
                                       double angle)
{
    // A rotated copy cannot be placed as a plain pixel rectangle, so the renderer scales it.
    if (angle != 0.0) return std::nullopt;
    PixelRect r{0, 0, viewport.w, viewport.h};
    if (dst)
        r = PixelRect{static_cast<int>(std::lround(dst->x)), static_cast<int>(std::lround(dst->y)),
                      static_cast<int>(std::lround(dst->w)), static_cast<int>(std::lround(dst->h))};
    // Rounding could push an edge past the viewport. That case, and any empty result, falls back
    // to renderer scaling.
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > viewport.w || r.y + r.h > viewport.h)
        return std::nullopt;
    return r;
}

FloatRect DrawnPictureRect(PixelSize window, PixelSize logical, float zoom, double angle)
{
    const LogicalViewport v = ViewportFor(window, logical);
    const FloatRect d = ZoomDestination(zoom, logical)
                            .value_or(FloatRect{0, 0, static_cast<float>(logical.w), static_cast<float>(logical.h)});
    // Bounding box of the rotated rectangle, about its centre.
    const double rad = angle * M_PI / 180.0;
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    // At 90 degrees, a 100x50 destination covers 50x100 about the same centre.
    const double bw = d.w * c + d.h * s, bh = d.w * s + d.h * c;
    const double cx = d.x + d.w / 2.0, cy = d.y + d.h / 2.0;
    // Rounding to four decimals removes the tiny remainders that cos and sin leave at right
    // angles, such as cos 90 degrees not being exactly 0.
    auto round4 = [](double x) { return static_cast<float>(std::round(x * 1e4) / 1e4); };
    return FloatRect{round4(v.x + (cx - bw / 2) * v.scale), round4(v.y + (cy - bh / 2) * v.scale), round4(bw * v.scale),
                     round4(bh * v.scale)};
}

}  // namespace MediaPlayer
