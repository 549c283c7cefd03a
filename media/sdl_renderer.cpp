// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_renderer.h"

#include <SDL.h>
extern "C" {
#include <libavutil/log.h>
}

#include "media/sdl_clip.h"

namespace SDL {

// Owns the renderer, so destroying the object destroys the SDL renderer it holds.
SDLRenderer::~SDLRenderer()
{
    Destroy();
}

// Any renderer held is destroyed first, so a failed creation leaves the object empty rather than
// holding the old one. A null window counts as a failure and is logged with SDL's current error
// text.
bool SDLRenderer::Create(SDL_Window* window, int index, uint32_t flags)
{
    Destroy();
    return Adopt(window ? SDL_CreateRenderer(window, index, flags) : nullptr);
}

bool SDLRenderer::CreateSoftware(SDL_Surface* surface)
{
    Destroy();
    return Adopt(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr);
}

// Takes ownership of a renderer SDL has made. Both callers have already destroyed the previous
// one, so on null only the warning happens.
bool SDLRenderer::Adopt(SDL_Renderer* renderer)
{
    if (!renderer) {
        av_log(nullptr, AV_LOG_WARNING, "Failed to create a renderer: %s\n", SDL_GetError());
        return false;
    }
    m_renderer = renderer;
    // When SDL cannot describe the renderer, the info stays zeroed, so Info().name is null and
    // callers must allow for that.
    if (SDL_GetRendererInfo(m_renderer, &m_info) == 0)
        av_log(nullptr, AV_LOG_VERBOSE, "Initialized %s renderer.\n", m_info.name);
    else
        m_info = SDL_RendererInfo{};
    // Clear fills with opaque black until SetDrawColor changes it.
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    return true;
}

void SDLRenderer::Destroy()
{
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
    // Zeroing the info keeps Info() from describing a renderer that no longer exists.
    m_info = SDL_RendererInfo{};
}

int SDLRenderer::Clear()
{
    return m_renderer ? SDL_RenderClear(m_renderer) : -1;
}

void SDLRenderer::Present()
{
    if (m_renderer) SDL_RenderPresent(m_renderer);
}

int SDLRenderer::SetLogicalSize(int width, int height)
{
    return m_renderer ? SDL_RenderSetLogicalSize(m_renderer, width, height) : -1;
}

int SDLRenderer::SetViewport(const SDL_Rect* rect)
{
    return m_renderer ? SDL_RenderSetViewport(m_renderer, rect) : -1;
}

int SDLRenderer::SetDrawColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return m_renderer ? SDL_SetRenderDrawColor(m_renderer, r, g, b, a) : -1;
}

int SDLRenderer::CopyEx(const SDLTextureHandle& texture, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                        SDL_RendererFlip flip, const SDL_FPoint* center)
{
    if (!m_renderer || !texture.Get()) return -1;
    return SDL_RenderCopyExF(m_renderer, texture.Get(), src, dst, angle, center, flip);
}

int SDLRenderer::CopyVisible(const SDLTextureHandle& texture, const SDL_FRect* dst, double angle, SDL_RendererFlip flip)
{
    int w = 0, h = 0;
    if (!m_renderer || !texture.Get() || SDL_QueryTexture(texture.Get(), nullptr, nullptr, &w, &h) < 0) return -1;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(m_renderer, &viewport);
    const SDL_FRect whole{0, 0, static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    // A null dst stands for the whole viewport at its origin. When nothing is visible, 0 is
    // returned and nothing is drawn, which is not an error.
    const auto clip = ClipCopy(viewport.w, viewport.h, dst ? *dst : whole, w, h, angle, flip);
    if (!clip) return 0;
    // clip->center is the full destination's centre relative to the clipped rectangle, so the turn
    // stays about the same point.
    return CopyEx(texture, &clip->src, &clip->dst, angle, flip, &clip->center);
}

}  // namespace SDL
