// SPDX-License-Identifier: GPL-3.0-or-later
// The picture on screen with its subtitles burned in, for snapshots (user-interface thread, like
// the display that shows the same picture).
#include "engine/pelmora_engine.h"
#include "media/sdl_surface.h"
#include "media/subtitle_burn.h"
#include "media/sws_convert_ctx.h"

#include <SDL_surface.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace MediaPlayer {

AVFrame* PelmoraEngine::GetPictureWithSubtitles()
{
    if (!m_video_stream || !(m_state & kStatePlaying)) return nullptr;
    FFFrame* vp = m_video_decoder.Frames().PeekLast();
    if (!vp || !vp->frame || !vp->frame->data[0]) return nullptr;
    AVFrame* picture = av_frame_clone(vp->frame);
    if (!picture) return nullptr;
    // The clone shares its buffers with the picture on screen and the decoder's references:
    // burning into those would show the subtitle twice and smear it into later frames.
    if (av_frame_make_writable(picture) < 0) {
        av_frame_free(&picture);
        return nullptr;
    }
    const double time = vp->pts;
    SwsConvertCtx scaler;
    // Packed pictures are converted only when there is something to burn in.
    auto burnable = [&] {
        if (CanBurnInto(picture)) return true;
        AVFrame* converted = ConvertForBurnIn(picture, scaler);
        if (!converted) return false;
        av_frame_free(&picture);
        picture = converted;
        return true;
    };

    // A bitmap subtitle that has started, as the display draws it: scaled from its canvas.
    FrameQueue& subtitles = m_subtitle_decoder.Frames();
    if (m_subtitle_stream && subtitles.Remaining() > 0) {
        FFFrame* sp = subtitles.Peek();
        if (sp->subtitle.format == 0 && time >= sp->pts + sp->subtitle.start_display_time / 1000.0) {
            if (sp->subtitle.num_rects == 0 || !burnable()) return picture;
            const int canvas_w = sp->width ? sp->width : picture->width;
            const int canvas_h = sp->height ? sp->height : picture->height;
            for (unsigned i = 0; i < sp->subtitle.num_rects; ++i) {
                if (BurnBitmapRect(picture, *sp->subtitle.rects[i], canvas_w, canvas_h, scaler) < 0) break;
            }
            return picture;
        }
    }

    // Text subtitles, laid out for the picture itself at the time the display uses; the next
    // refresh sets the window's size again.
    auto burn_text = [&](AssContext& ass, double origin) {
        ass.SetFrameSize(picture->width, picture->height, picture->width, picture->height);
        SDL::SDLSurface surface;
        const int64_t time_ms = m_subtitle_delay + static_cast<int64_t>((time - origin) * 1000);
        if (ass.RenderToSurface(surface, time_ms, picture->width, picture->height, true) && surface.Get() &&
            burnable()) {
            const SDL_Surface* s = surface.Get();
            BurnBgra(picture, static_cast<const uint8_t*>(s->pixels), s->pitch, s->w, s->h, scaler);
        }
    };
    if (m_secondary_position >= 0) burn_text(m_secondary_ass, m_secondary_origin);
    if (m_subtitle_position >= 0) burn_text(m_subtitle_decoder.Ass(), 0.0);
    return picture;
}

}  // namespace MediaPlayer
