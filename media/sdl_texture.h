// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <SDL_blendmode.h>
#include <SDL_rect.h>
#include <SDL_surface.h>

#include "media/picture_scaler.h"
#include "media/sdl_texture_handle.h"
#include "media/sws_convert_ctx.h"
#include "media/yuv_matrix.h"

struct SDL_Texture;

namespace SDL {

class SDLRenderer;

// Owns one streaming SDL_Texture plus the scaler used for pictures SDL cannot take as they are.
class SDLTexture : public SDLTextureHandle {
public:
    // Video texture: format and blend mode follow each uploaded picture.
    SDLTexture() = default;
    // Fixed format and blend mode (the subtitle texture: ARGB8888 with blending).
    SDLTexture(uint32_t sdlFormat, SDL_BlendMode blendMode);
    SDLTexture(const SDLTexture&) = delete;
    SDLTexture& operator=(const SDLTexture&) = delete;
    virtual ~SDLTexture();

    // Size wanted at the next (re)allocation.
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    bool Realloc(SDLRenderer& renderer, bool clear);
    // Uploads a decoded picture whose YUV (if it is YUV) has `matrix`: formats of the pixel-format
    // table go in unchanged, YUV of the table with SDL's conversion mode for the matrix (set while
    // drawing: YuvMode()); any other format, and YUV whose matrix SDL lacks, is converted to packed
    // BGRA. Returns 0, an SDL error, or -1.
    int UploadFrame(SDLRenderer& renderer, AVPixelFormat format, const uint8_t* const planes[], const int linesizes[],
                    const MediaPlayer::YuvMatrix& matrix);
    // Scales width x height of `format` (YUV with `matrix`) into `target` of the texture as packed
    // BGRA. Returns the lines written, SDL's lock error, or -1.
    int UploadConverted(AVPixelFormat format, const SDL_Rect* target, int width, int height,
                        const uint8_t* const planes[], const int linesizes[], const MediaPlayer::YuvMatrix& matrix);
    // One scaler pass from a picture of srcWidth x srcHeight in `format` to the texture's size in
    // `sdlFormat` (a packed format of the table), with `flags` and, for YUV pictures, the source
    // matrix and range (an SWS_CS_* value). Returns the lines written, SDL's error, or -1.
    int UploadScaled(SDLRenderer& renderer, uint32_t sdlFormat, AVPixelFormat format, int srcWidth, int srcHeight,
                     const uint8_t* const planes[], const int linesizes[], int flags, int swsColorspace,
                     bool fullRange);
    int Clear();
    void Release();

    uint32_t Format() const { return m_format; }
    SDL_BlendMode BlendMode() const { return m_blendMode; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The conversion mode SDL needs while it draws the texture (automatic for RGB textures).
    SDL_YUV_CONVERSION_MODE YuvMode() const { return m_yuvMode; }
    // Whether the last uploaded picture is stored bottom-up in the texture (drawn flipped).
    bool BottomUp() const { return m_bottomUp; }

private:
    MediaPlayer::SwsConvertCtx m_sws;
    MediaPlayer::PictureScaler m_prescaler;  // pictures scaled to the texture's size
    int m_swsFlags = 4;                      // SWS_BICUBIC
    uint32_t m_format = 0;
    int m_access = 1;  // SDL_TEXTUREACCESS_STREAMING
    int m_width = 0;
    int m_height = 0;
    SDL_BlendMode m_blendMode = SDL_BLENDMODE_NONE;
    // Some renderers choose their YUV shader when the texture is made: a new mode makes a new texture.
    SDL_YUV_CONVERSION_MODE m_yuvMode = SDL_YUV_CONVERSION_AUTOMATIC;
    SDL_YUV_CONVERSION_MODE m_createdYuvMode = SDL_YUV_CONVERSION_AUTOMATIC;
    bool m_bottomUp = false;
};

}  // namespace SDL
