// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_clip.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace SDL {

namespace {

// One axis of the clip: the visible span [lo, hi] of a destination of `size` pixels showing
// `texels` texels, widened to whole texels (one more on each side for linear filtering) and
// mapped back exactly. False when nothing is visible.
bool ClipAxis(double lo, double hi, double size, int texels, bool flip, int& t0, int& tn, double& d0, double& dn)
{
    lo = std::max(lo, 0.0);
    hi = std::min(hi, size);
    if (hi <= lo) return false;
    const double k = texels / size;  // texels per destination pixel
    double a = lo * k, b = hi * k;
    if (flip) std::tie(a, b) = std::pair(texels - b, texels - a);
    const int first = std::clamp(static_cast<int>(std::floor(a)) - 1, 0, texels);
    const int last = std::clamp(static_cast<int>(std::ceil(b)) + 1, 0, texels);
    if (last <= first) return false;
    t0 = first;
    tn = last - first;
    d0 = flip ? size - last / k : first / k;
    dn = tn / k;
    return true;
}

}  // namespace

std::optional<ClippedCopy> ClipCopy(int viewportWidth, int viewportHeight, const SDL_FRect& dst, int textureWidth,
                                    int textureHeight, double angle, SDL_RendererFlip flip)
{
    if (!(dst.w > 0) || !(dst.h > 0) || textureWidth <= 0 || textureHeight <= 0 || viewportWidth <= 0 ||
        viewportHeight <= 0)
        return std::nullopt;
    // The viewport's corners in the destination's own (unturned) coordinates; their bounding box is
    // all of the destination that can show.
    const double rad = angle * M_PI / 180.0, c = std::cos(rad), s = std::sin(rad);
    const double cx = dst.w / 2.0, cy = dst.h / 2.0;
    const std::pair<int, int> corners[] = {
        {0, 0}, {viewportWidth, 0}, {0, viewportHeight}, {viewportWidth, viewportHeight}};
    double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    for (const auto& [px, py] : corners) {
        const double x = px - dst.x - cx, y = py - dst.y - cy;
        const double u = cx + x * c + y * s, v = cy - x * s + y * c;
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
    ClippedCopy out;
    double x0 = 0, w = 0, y0 = 0, h = 0;
    if (!ClipAxis(u0, u1, dst.w, textureWidth, flip & SDL_FLIP_HORIZONTAL, out.src.x, out.src.w, x0, w) ||
        !ClipAxis(v0, v1, dst.h, textureHeight, flip & SDL_FLIP_VERTICAL, out.src.y, out.src.h, y0, h))
        return std::nullopt;
    out.dst = SDL_FRect{static_cast<float>(dst.x + x0), static_cast<float>(dst.y + y0), static_cast<float>(w),
                        static_cast<float>(h)};
    out.center = SDL_FPoint{static_cast<float>(cx - x0), static_cast<float>(cy - y0)};
    return out;
}

}  // namespace SDL
