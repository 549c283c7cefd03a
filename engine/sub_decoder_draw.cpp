// Subtitles over the picture: bitmaps from the subtitle frame queue, text from libass.
#include "engine/pelmora.h"
#include "media/sdl_renderer.h"
#include "media/sdl_texture.h"
#include "media/sub_bitmap.h"
#include "media/sub_draw.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace MediaPlayer {

void Pelmora::DrawSubtitles(SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, double picture_pts,
                            int picture_width, int picture_height, int window_width, int window_height, double angle,
                            SDL_RendererFlip flip) {
  // A due bitmap frame wins: while one is drawn, text subtitles are skipped.
  FrameQueue& queue = m_subtitle_decoder.Frames();
  if (m_subtitle_stream && queue.Remaining() > 0) {
    FFFrame* sp = queue.Peek();
    // Format 0 is a bitmap subtitle; start_display_time is in ms after pts, so pts 10.0 with 500
    // shows from 10.5 s.
    if (sp->subtitle.format == 0 && picture_pts >= sp->pts + sp->subtitle.start_display_time / 1000.0) {
      if (!sp->uploaded) {
        // A frame without its own size is uploaded at the picture's size.
        if (!sp->width || !sp->height) {
          sp->width = picture_width;
          sp->height = picture_height;
        }
        // A failed upload draws nothing, text included; the frame stays unuploaded and is tried
        // again on the next call.
        if (UploadBitmapSubtitle(renderer, texture, sp->subtitle, sp->width, sp->height) < 0) return;
        sp->uploaded = true;
      }
      renderer.CopyEx(texture, nullptr, nullptr, angle, flip);
      return;
    }
  }
  // A negative position means no text track is selected.
  if (m_subtitle_position < 0) return;
  // Picture time in ms plus the delay: pts 12.34 with a delay of -200 gives 12140.
  const int64_t ms = m_subtitle_delay + static_cast<int64_t>(picture_pts * 1000);
  if (!PrepareTextSubtitles(m_subtitle_decoder.Ass(), renderer, texture, ms, window_width, window_height, picture_width,
                            picture_height))
    return;
  const auto destination = TextSubtitleDestination(m_options.subtitle_offset, picture_width, picture_height);
  // Without a destination the texture covers the whole target.
  renderer.CopyEx(texture, nullptr, destination ? &*destination : nullptr, angle, flip);
}

void Pelmora::ExpireSubtitles(SDL::SDLTexture& texture) {
  if (!m_subtitle_stream) return;
  FrameQueue& queue = m_subtitle_decoder.Frames();
  const double clock = m_video_clock.Pts();
  while (queue.Remaining() > 0) {
    FFFrame* sp = queue.Peek();
    FFFrame* next = queue.Remaining() > 1 ? queue.PeekNext() : nullptr;
    // A serial differing from the packet queue's marks a frame queued before a seek.
    const bool stale = sp->serial != m_subtitle_decoder.Packets().Serial();
    const bool ended = clock > sp->pts + sp->subtitle.end_display_time / 1000.0;
    // The head also goes once the next frame has started: at clock 21 s, a next frame due at 20.5
    // s drops a head that would end at 25 s.
    const bool followed = next && clock > next->pts + next->subtitle.start_display_time / 1000.0;
    if (!stale && !ended && !followed) break;
    // Clearing the texture keeps an expired bitmap from being drawn again.
    if (sp->uploaded) texture.Clear();
    queue.Next();
  }
}

}  // namespace MediaPlayer
