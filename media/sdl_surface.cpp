// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_surface.h"

#include <SDL.h>

namespace SDL {

SDLSurface::~SDLSurface()
{
    Free();
}

bool SDLSurface::CreateRGB(uint32_t flags, int width, int height, int depth)
{
    Free();
    // The masks put alpha in the top byte and blue in the lowest, so on a little-endian machine
    // the bytes lie in memory as B, G, R, A.
    m_surface = SDL_CreateRGBSurface(flags, width, height, depth, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    return m_surface != nullptr;
}

int SDLSurface::Blit(const SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    if (!m_surface || !dst) return -1;
    // SDL_UpperBlit clips both rectangles and writes the clipped destination back into dstRect.
    return SDL_UpperBlit(m_surface, srcRect, dst, dstRect);
}

void SDLSurface::Free()
{
    if (m_surface) SDL_FreeSurface(m_surface);
    m_surface = nullptr;
}

}  // namespace SDL
