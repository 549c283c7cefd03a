// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_draw.h"

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <SDL_surface.h>

#include "media/ass_context.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"

namespace MediaPlayer {

bool PrepareTextSubtitles(AssContext& ass, SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, int64_t timeMs,
                          int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    ass.SetFrameSize(windowWidth, windowHeight, pictureWidth, pictureHeight);
    SDL::SDLSurface surface;
    bool made = false;
    // libass tells only whether its result changed since its last call: a texture released since
    // then (track switch, scale quality) must be made again from an unchanged result.
    const bool force = texture.Get() == nullptr;
    if (!ass.RenderToSurface(surface, timeMs, windowWidth, windowHeight, force, &made)) return false;
    if (made) {
        const SDL_Surface* s = surface.Get();
        const uint8_t* const planes[4] = {static_cast<const uint8_t*>(s->pixels), nullptr, nullptr, nullptr};
        const int linesizes[4] = {s->pitch, 0, 0, 0};
        texture.SetSize(s->w, s->h);
        if (texture.UploadFrame(renderer, AV_PIX_FMT_BGRA, planes, linesizes, {}) < 0) return false;
    }
    return texture.Get() != nullptr;
}

std::optional<SDL_FRect> TextSubtitleDestination(int position, int pictureWidth, int pictureHeight)
{
    if (position == 0) return std::nullopt;
    return SDL_FRect{0, static_cast<float>(-position), static_cast<float>(pictureWidth),
                     static_cast<float>(pictureHeight)};
}

}  // namespace MediaPlayer
