// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing of the display step: the picture with aspect mode, zoom, turn and flip, then subtitles.
#include <algorithm>
#include <cmath>
#include <mutex>

#include <SDL.h>
extern "C" {
#include <libavutil/frame.h>
}

#include "engine/display_geometry.h"
#include "engine/pelmora_engine.h"
#include "media/pixel_format_table.h"
#include "media/sdl_render_setup.h"
#include "media/sub_bitmap.h"
#include "media/sub_draw.h"

namespace MediaPlayer {

namespace {

// A destination in logical coordinates in viewport pixels; none stays the whole viewport.
std::optional<SDL_FRect> InViewport(const LogicalViewport& viewport, const std::optional<FloatRect>& logicalRect)
{
    if (!logicalRect) return std::nullopt;
    const FloatRect px = ToViewportPixels(viewport, *logicalRect);
    return SDL_FRect{px.x, px.y, px.w, px.h};
}

// The window's own pixel layout when SDL can copy it straight into the window, else BGRA.
uint32_t PrescaledTextureFormat(SDL_Window* window)
{
    const uint32_t format = SDL_GetWindowPixelFormat(window);
    if (SDL_ISPIXELFORMAT_FOURCC(format) || SDL_BYTESPERPIXEL(format) != 4 || AvFormatFor(format) == AV_PIX_FMT_NONE)
        return SDL_PIXELFORMAT_ARGB8888;
    return format;
}

}  // namespace

void PelmoraEngine::DisplayStep()
{
    if (m_audio_stream && m_show_mode != 0) {
        DrawVisualisation();
    } else if (m_video_stream) {
        m_renderer->SetViewport(nullptr);
        m_renderer->Clear();
        DrawPicture();
        m_renderer->Present();
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_AUTOMATIC);
    }
}

void PelmoraEngine::DrawPicture()
{
    FrameQueue& pictures = m_video_decoder.Frames();
    FFFrame* vp = pictures.PeekLast();
    if (!vp->frame || !vp->frame->data[0]) return;

    PixelSize window;
    SDL_GetRendererOutputSize(m_renderer->Get(), &window.w, &window.h);
    const PixelSize picture{vp->width, vp->height};
    if (const auto logical = LogicalSizeFor(m_options.aspect_mode, window, picture)) m_logical_size = *logical;
    const PixelSize logical = m_logical_size.value_or(window);
    const LogicalViewport viewport = ViewportFor(window, logical);
    const SDL_Rect viewport_rect{viewport.x, viewport.y, viewport.w, viewport.h};
    m_renderer->SetViewport(&viewport_rect);

    // Values outside the flip table keep the previous turn.
    if (m_turn_setting != m_options.flip && FlipFromSetting(m_options.flip, m_turn)) m_turn_setting = m_options.flip;
    const auto dst = InViewport(viewport, ZoomDestination(m_options.zoom, logical));
    const AVFrame* frame = vp->frame;
    // SDL's software renderer would convert the picture at full size and then stretch it, pixel by
    // pixel in C, into the window; libswscale scales and converts it to the size on screen in SIMD.
    std::optional<PixelRect> prescaled;
    if ((m_renderer->Info().flags & SDL_RENDERER_SOFTWARE) && frame->linesize[0] > 0 && frame->linesize[1] >= 0 &&
        frame->linesize[2] >= 0)
        prescaled = PrescaledRect(
            viewport, dst ? std::optional<FloatRect>({dst->x, dst->y, dst->w, dst->h}) : std::nullopt, m_turn.angle);
    const auto prescaled_size =
        prescaled ? std::optional<PixelSize>(PixelSize{prescaled->w, prescaled->h}) : std::nullopt;

    // The picture's own matrix and range, whoever converts it: libswscale when prescaling or when
    // SDL has no such mode, else SDL (on upload for renderers without YUV textures, on drawing for
    // the others).
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const YuvMatrix matrix = YuvMatrixFor(format, frame->color_range, frame->colorspace, vp->height);
    if (!vp->uploaded || m_video_texture_prescaled != prescaled_size) {
        // The quality is read when a texture is made; the options may have changed it since construction.
        if (!m_video_texture.Get()) SDL::SetScaleQualityHint(m_options.scale_quality);
        int ret = 0;
        if (prescaled) {
            m_video_texture.SetSize(prescaled->w, prescaled->h);
            ret = m_video_texture.UploadScaled(
                *m_renderer, PrescaledTextureFormat(m_window), format, vp->width, vp->height, frame->data,
                frame->linesize, SDL::ScalerFlagsForScaleQuality(), matrix.swsColorspace, matrix.fullRange);
        } else {
            m_video_texture.SetSize(vp->width, vp->height);
            ret = m_video_texture.UploadFrame(*m_renderer, format, frame->data, frame->linesize, matrix);
        }
        if (ret < 0) return;
        m_video_texture_prescaled = prescaled_size;
        std::lock_guard lock(pictures.Mutex());
        vp->uploaded = true;
        vp->flip_vertical = m_video_texture.BottomUp();
    }

    const SDL_RendererFlip flip = vp->flip_vertical ? SDL_FLIP_VERTICAL : m_turn.flip;
    // Kept until the picture is presented: renderers that batch their drawing convert only then.
    SDL_SetYUVConversionMode(m_video_texture.YuvMode());
    if (prescaled) {
        const SDL_FRect to{static_cast<float>(prescaled->x), static_cast<float>(prescaled->y),
                           static_cast<float>(prescaled->w), static_cast<float>(prescaled->h)};
        m_renderer->CopyEx(m_video_texture, nullptr, &to, m_turn.angle, flip);
    } else {
        m_renderer->CopyVisible(m_video_texture, dst ? &*dst : nullptr, m_turn.angle, flip);
    }

    DrawSecondarySubtitle(*vp, viewport);
    if (m_subtitle_stream && m_subtitle_decoder.Frames().Remaining() > 0 && DrawBitmapSubtitle(*vp)) return;
    DrawTextSubtitle(*vp, viewport);
}

// A bitmap subtitle that has started covers the whole logical area.
bool PelmoraEngine::DrawBitmapSubtitle(const FFFrame& picture)
{
    FrameQueue& subtitles = m_subtitle_decoder.Frames();
    FFFrame* sp = subtitles.Peek();
    if (sp->subtitle.format != 0 || picture.pts < sp->pts + sp->subtitle.start_display_time / 1000.0) return false;
    if (!sp->uploaded) {
        if (!sp->width || !sp->height) {
            sp->width = picture.width;
            sp->height = picture.height;
        }
        if (UploadBitmapSubtitle(*m_renderer, m_subtitle_texture, sp->subtitle, sp->width, sp->height) < 0) return true;
        std::lock_guard lock(subtitles.Mutex());
        sp->uploaded = true;
    }
    m_renderer->CopyVisible(m_subtitle_texture, nullptr, m_turn.angle, m_turn.flip);
    return true;
}

void PelmoraEngine::DrawTextSubtitle(const FFFrame& picture, const LogicalViewport& viewport)
{
    // A picture without a time has no moment in the subtitles.
    if (m_subtitle_position < 0 || !m_text_subtitle_painter || std::isnan(picture.pts)) return;
    const int64_t time_ms = m_subtitle_delay + static_cast<int64_t>((picture.pts - m_subtitle_file_origin) * 1000);
    int window_w = 0, window_h = 0;
    SDL_GetWindowSize(m_window, &window_w, &window_h);
    if (!m_text_subtitle_painter(*m_renderer, m_subtitle_texture, time_ms, window_w, window_h, picture.width,
                                 picture.height))
        return;
    // The offset is in the picture's pixels, whatever the logical size.
    std::optional<FloatRect> dst;
    if (const auto moved = TextSubtitleDestination(m_options.subtitle_offset, picture.width, picture.height))
        dst = PictureToLogical(FloatRect{moved->x, moved->y, moved->w, moved->h}, {picture.width, picture.height},
                               m_logical_size.value_or(PixelSize{viewport.w, viewport.h}));
    const auto to = InViewport(viewport, dst);
    m_renderer->CopyVisible(m_subtitle_texture, to ? &*to : nullptr, m_turn.angle, m_turn.flip);
}

void PelmoraEngine::ReleaseTextures()
{
    m_video_texture.Release();
    m_subtitle_texture.Release();
    m_secondary_texture.Release();
}

}  // namespace MediaPlayer
