// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct SDL_Surface;
struct SDL_Rect;

namespace SDL {

// Owns an SDL_Surface laid out as packed BGRA (the layout the scaler writes).
class SDLSurface {
public:
    SDLSurface() = default;
    SDLSurface(const SDLSurface&) = delete;
    SDLSurface& operator=(const SDLSurface&) = delete;
    virtual ~SDLSurface();

    bool CreateRGB(uint32_t flags, int width, int height, int depth);
    int Blit(const SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
    void Free();
    SDL_Surface* Get() const { return m_surface; }

private:
    SDL_Surface* m_surface = nullptr;
};

}  // namespace SDL
