// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <SDL_rect.h>
#include <SDL_render.h>

namespace SDL {

// The part of a copy of a whole texture that can reach the viewport. SDL's software renderer
// scales and turns the whole destination in memory before it clips, so a zoomed picture would
// cost (and may fail to allocate) far more than the window.
struct ClippedCopy {
    SDL_Rect src{};       // texture pixels
    SDL_FRect dst{};      // viewport pixels
    SDL_FPoint center{};  // the turn's centre, relative to dst
};

// `dst` is in viewport pixels, mirrored by `flip` and turned by `angle` degrees (clockwise) about
// its centre. None when nothing of the copy falls into the viewport.
std::optional<ClippedCopy> ClipCopy(int viewportWidth, int viewportHeight, const SDL_FRect& dst, int textureWidth,
                                    int textureHeight, double angle, SDL_RendererFlip flip);

}  // namespace SDL
