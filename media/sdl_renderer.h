// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <SDL_render.h>

#include "media/sdl_texture_handle.h"

namespace SDL {

// Owns an SDL_Renderer and what it reported about itself at creation.
class SDLRenderer {
public:
    SDLRenderer() = default;
    SDLRenderer(const SDLRenderer&) = delete;
    SDLRenderer& operator=(const SDLRenderer&) = delete;
    virtual ~SDLRenderer();

    bool Create(SDL_Window* window, int index, uint32_t flags);
    // SDL's software renderer drawing into a surface: rendering without any display.
    bool CreateSoftware(SDL_Surface* surface);
    void Destroy();

    int Clear();
    void Present();
    int SetLogicalSize(int width, int height);
    // null = the whole output
    int SetViewport(const SDL_Rect* rect);
    int SetDrawColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // dst null = the whole logical area; rotation about `center` (relative to dst), by default
    // the destination's centre.
    int CopyEx(const SDLTextureHandle& texture, const SDL_Rect* src, const SDL_FRect* dst, double angle,
               SDL_RendererFlip flip, const SDL_FPoint* center = nullptr);
    // CopyEx of a whole texture to `dst` in the current viewport (null = all of it), handing SDL
    // only the part that can show.
    int CopyVisible(const SDLTextureHandle& texture, const SDL_FRect* dst, double angle, SDL_RendererFlip flip);

    SDL_Renderer* Get() const { return m_renderer; }
    const SDL_RendererInfo& Info() const { return m_info; }

private:
    bool Adopt(SDL_Renderer* renderer);

    SDL_Renderer* m_renderer = nullptr;
    SDL_RendererInfo m_info{};
};

}  // namespace SDL
