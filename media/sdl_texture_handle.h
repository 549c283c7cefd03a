// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct SDL_Texture;

namespace SDL {

// The SDL_Texture a texture holds, as the renderer sees it: drawing needs the handle only, so the
// renderer does not depend on how a texture is filled.
class SDLTextureHandle {
public:
    SDL_Texture* Get() const { return m_texture; }

protected:
    SDLTextureHandle() = default;
    ~SDLTextureHandle() = default;
    SDLTextureHandle(const SDLTextureHandle&) = default;
    SDLTextureHandle& operator=(const SDLTextureHandle&) = default;
    SDLTextureHandle(SDLTextureHandle&&) = default;
    SDLTextureHandle& operator=(SDLTextureHandle&&) = default;

    SDL_Texture* m_texture = nullptr;
};

}  // namespace SDL
