// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_texture.h"

#include <cstring>
#include <optional>

#include <SDL.h>
extern "C" {
#include <libavutil/log.h>
}

#include "media/pixel_format_table.h"
#include "media/sdl_renderer.h"

namespace SDL {

// UploadFrame and UploadScaled overwrite the format and blend mode, so these values hold only
// while the texture is filled through Realloc, UploadConverted and Clear.
SDLTexture::SDLTexture(uint32_t sdlFormat, SDL_BlendMode blendMode) : m_format(sdlFormat), m_blendMode(blendMode) {}

SDLTexture::~SDLTexture()
{
    Release();
}

// Keeps the texture when SDL reports the wanted format and size and it was made under the current
// YUV mode. Otherwise the texture is destroyed first, so a false return can leave no texture at
// all. Sizes from SetSize take effect only here.
bool SDLTexture::Realloc(SDLRenderer& renderer, bool clear)
{
    if (m_texture) {
        Uint32 format = 0;
        int access = 0, w = 0, h = 0;
        if (SDL_QueryTexture(m_texture, &format, &access, &w, &h) == 0 && format == m_format && w == m_width &&
            h == m_height && m_createdYuvMode == m_yuvMode)
            return true;
        SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
    }
    if (!renderer.Get()) return false;
    // SDL's YUV conversion mode is global, so it is set just before creation for renderers that
    // pick their conversion when the texture is made.
    if (SDL_ISPIXELFORMAT_FOURCC(m_format)) SDL_SetYUVConversionMode(m_yuvMode);
    m_texture = SDL_CreateTexture(renderer.Get(), m_format, m_access, m_width, m_height);
    m_createdYuvMode = m_yuvMode;
    if (!m_texture) {
        av_log(nullptr, AV_LOG_ERROR, "Texture creation failed: %s\n", SDL_GetError());
        return false;
    }
    if (SDL_SetTextureBlendMode(m_texture, m_blendMode) < 0) return false;
    // Zeroed pixels are transparent black in ARGB8888.
    if (clear && Clear() < 0) return false;
    av_log(nullptr, AV_LOG_VERBOSE, "Created %dx%d texture with %s.\n", m_width, m_height,
           SDL_GetPixelFormatName(m_format));
    return true;
}

int SDLTexture::UploadFrame(SDLRenderer& renderer, AVPixelFormat format, const uint8_t* const planes[],
                            const int linesizes[], const MediaPlayer::YuvMatrix& matrix)
{
    uint32_t sdlFormat = MediaPlayer::SdlFormatFor(format);
    std::optional<SDL_YUV_CONVERSION_MODE> mode = SDL_YUV_CONVERSION_AUTOMATIC;
    if (sdlFormat != SDL_PIXELFORMAT_UNKNOWN && SDL_ISPIXELFORMAT_FOURCC(sdlFormat)) {
        // YUV in a matrix SDL would get wrong goes through libswscale, like formats SDL lacks.
        mode = MediaPlayer::SdlYuvModeFor(matrix);
        // For example, a YUV picture tagged full-range BT.709 has no SDL mode, so it falls back to
        // the ARGB8888 path below.
        if (!mode) sdlFormat = SDL_PIXELFORMAT_UNKNOWN;
    }
    m_blendMode = MediaPlayer::BlendModeFor(format);
    // A picture SDL cannot take goes through the scaler into a BGRA texture.
    m_format = sdlFormat == SDL_PIXELFORMAT_UNKNOWN ? static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888) : sdlFormat;
    m_yuvMode = mode.value_or(SDL_YUV_CONVERSION_AUTOMATIC);
    // libswscale follows the line pointers whichever way they go: its result is upright.
    m_bottomUp = sdlFormat != SDL_PIXELFORMAT_UNKNOWN && linesizes[0] < 0;
    // The texture keeps the size last given to SetSize, and the picture's planes are read at that
    // size.
    if (!Realloc(renderer, false)) return -1;
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN)
        return UploadConverted(format, nullptr, m_width, m_height, planes, linesizes, matrix) < 0 ? -1 : 0;

    // Renderers without YUV textures convert on upload.
    if (SDL_ISPIXELFORMAT_FOURCC(sdlFormat)) SDL_SetYUVConversionMode(m_yuvMode);
    if (sdlFormat == SDL_PIXELFORMAT_IYUV) {
        if (linesizes[0] > 0 && linesizes[1] > 0 && linesizes[2] > 0)
            return SDL_UpdateYUVTexture(m_texture, nullptr, planes[0], linesizes[0], planes[1], linesizes[1], planes[2],
                                        linesizes[2]);
        if (linesizes[0] < 0 && linesizes[1] < 0 && linesizes[2] < 0) {
            // This is the index of the last chroma row, rounding up for odd heights: height 5
            // gives (5 + 1) / 2 - 1 = 2. Each plane's base moves to its lowest-addressed row, so
            // SDL reads with positive strides and the texture holds the picture bottom-up.
            const int chromaLast = (m_height + 1) / 2 - 1;
            return SDL_UpdateYUVTexture(m_texture, nullptr, planes[0] + linesizes[0] * (m_height - 1), -linesizes[0],
                                        planes[1] + linesizes[1] * chromaLast, -linesizes[1],
                                        planes[2] + linesizes[2] * chromaLast, -linesizes[2]);
        }
        av_log(nullptr, AV_LOG_ERROR, "Mixed negative and positive linesizes are not supported.\n");
        return -1;
    }
    // Single-plane data with a negative stride goes in the same way, starting from its last line,
    // so it is stored bottom-up.
    if (linesizes[0] < 0)
        return SDL_UpdateTexture(m_texture, nullptr, planes[0] + linesizes[0] * (m_height - 1), -linesizes[0]);
    return SDL_UpdateTexture(m_texture, nullptr, planes[0], linesizes[0]);
}

int SDLTexture::UploadConverted(AVPixelFormat format, const SDL_Rect* target, int width, int height,
                                const uint8_t* const planes[], const int linesizes[],
                                const MediaPlayer::YuvMatrix& matrix)
{
    if (!m_texture) return -1;
    // Source and destination sizes are equal, so this pass converts the format without scaling.
    if (!m_sws.Prepare(width, height, format, width, height, AV_PIX_FMT_BGRA, m_swsFlags)) return -1;
    // The matrix and range matter only for YUV sources; RGB and palette pictures skip them.
    if (MediaPlayer::IsYuvFormat(format) && !m_sws.SetColorspace(matrix.swsColorspace, matrix.fullRange)) return -1;
    void* pixels = nullptr;
    int pitch = 0;
    const int locked = SDL_LockTexture(m_texture, target, &pixels, &pitch);
    if (locked < 0) return locked;
    uint8_t* const dst[4] = {static_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    const int dstStrides[4] = {pitch, 0, 0, 0};
    // The texture stays locked only for the scale and is unlocked whatever the scaler returns.
    const int lines = m_sws.Scale(planes, linesizes, 0, height, dst, dstStrides);
    SDL_UnlockTexture(m_texture);
    return lines;
}

int SDLTexture::UploadScaled(SDLRenderer& renderer, uint32_t sdlFormat, AVPixelFormat format, int srcWidth,
                             int srcHeight, const uint8_t* const planes[], const int linesizes[], int flags,
                             int swsColorspace, bool fullRange)
{
    // Only table formats can be targets; otherwise -1 is returned before anything changes.
    const AVPixelFormat target = MediaPlayer::AvFormatFor(sdlFormat);
    if (target == AV_PIX_FMT_NONE) return -1;
    m_format = sdlFormat;
    m_blendMode = SDL_BLENDMODE_NONE;
    m_yuvMode = SDL_YUV_CONVERSION_AUTOMATIC;
    // The scaler's result is upright, and it is drawn without blending.
    m_bottomUp = false;
    if (!Realloc(renderer, false)) return -1;
    void* pixels = nullptr;
    int pitch = 0;
    const int locked = SDL_LockTexture(m_texture, nullptr, &pixels, &pitch);
    if (locked < 0) return locked;
    // The target is the texture's own size from SetSize, so this pass scales srcWidth x srcHeight
    // to it in one go.
    const MediaPlayer::PackedTarget to{static_cast<uint8_t*>(pixels), pitch, target, m_width, m_height};
    const int lines =
        m_prescaler.Scale(planes, linesizes, format, srcWidth, srcHeight, to, flags, swsColorspace, fullRange);
    SDL_UnlockTexture(m_texture);
    return lines;
}

int SDLTexture::Clear()
{
    if (!m_texture) return -1;
    void* pixels = nullptr;
    int pitch = 0;
    const int locked = SDL_LockTexture(m_texture, nullptr, &pixels, &pitch);
    if (locked < 0) return locked;
    std::memset(pixels, 0, static_cast<size_t>(pitch) * m_height);
    SDL_UnlockTexture(m_texture);
    return 0;
}

void SDLTexture::Release()
{
    // Size, format and modes are kept, so a later Realloc rebuilds the same texture.
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_sws.Free();
    m_prescaler.Free();
}

}  // namespace SDL
