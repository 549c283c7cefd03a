// SPDX-License-Identifier: GPL-3.0-or-later
// The secondary subtitle: a second text track shown at the top of the picture. A subtitle file is
// loaded whole into its libass track; a stream of the main input is decoded as the read thread
// reads it, its events flushed at each seek like the primary's.
#include <cmath>
#include <mutex>
#include <optional>

#include "engine/display_geometry.h"
#include "engine/pelmora_engine.h"
#include "media/sub_draw.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"
#include "platform/regular_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

// Deleter for the unique_ptr that holds the secondary decoder. avcodec_free_context takes the
// pointer's address and frees the whole context, so a decoder dropped by reset or by a failed open
// is released along with it.
void PelmoraEngine::CodecContextFree::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void PelmoraEngine::CloseSecondarySubtitle()
{
    // exchange reads and clears the index in one step, so FlushSecondarySubtitle on the read
    // thread stops acting on this stream at once. It is also called before anything is open, and
    // again after a failed open, so every step must cope with nothing being there.
    const int index = m_secondary_stream_index.exchange(-1);
    {
        std::lock_guard lock(m_secondary_mutex);
        // Dropped under the same mutex that DecodeSecondaryPacket holds while decoding, so a
        // packet is never decoded with a context being freed.
        m_secondary_decoder.reset();
    }
    // Only opened streams are read: the stream goes back to being skipped unless the primary shows it.
    AVFormatContext* context = m_main_input.Context();
    // The index is checked against the current stream count, and a stream the primary subtitle
    // still shows is left readable.
    if (index >= 0 && context && index < static_cast<int>(context->nb_streams) && index != m_subtitle_stream_index)
        context->streams[index]->discard = AVDISCARD_ALL;
    // A position of -1 makes DrawSecondarySubtitle return at once.
    m_secondary_position = -1;
    m_secondary_ass.FreeLibass();
    m_secondary_texture.Release();
}

// Takes a position in the track list, where a negative one only turns the secondary off, and
// returns 0 or a negative AVERROR. A track from its own file is loaded whole into the libass
// track. A stream of the main input gets a decoder of its own, which DecodeSecondaryPacket then
// feeds as the read thread reads.
int PelmoraEngine::SetSecondarySubtitle(int position)
{
    CloseSecondarySubtitle();
    if (position < 0) {
        // The redraw takes the old text off a paused picture.
        RequestRedraw();
        return 0;
    }
    CStreamList entry;
    // Only subtitle tracks qualify; anything else fails with EINVAL before any input is opened.
    if (!m_tracks.Get(position, &entry) || entry.media_type != kTrackSubtitle) return AVERROR(EINVAL);
    SubtitleStyle style = CurrentSubtitleStyle();
    int ret = 0;
    if (!entry.file_path.empty()) {
        if (!IsRegularFile(entry.file_path)) return AVERROR(EINVAL);
        SubtitleInput file;
        ret = file.Open(entry.file_path, m_options.detect_subtitle_charset);
        AVFormatContext* format = file.Format();
        // The stream must exist in that file and carry a text codec, as only text can go into a
        // libass track.
        if (ret >= 0 && (entry.stream_index < 0 || entry.stream_index >= static_cast<int>(format->nb_streams) ||
                         !IsTextSubtitleCodec(format->streams[entry.stream_index]->codecpar->codec_id)))
            ret = AVERROR(EINVAL);
        if (ret >= 0) {
            std::optional<std::string> charset = file.Charset();
            // Charset order: the one the file reports, else an empty value when the file was
            // converted in memory, else the user's option, so the user's charset applies only when
            // neither of the first two holds.
            if (!charset && file.ConvertedInMemory())
                charset = std::string();
            else if (!charset && !m_options.subtitle_charset.empty())
                charset = m_options.subtitle_charset;
            // A discarded stream's packets are dropped by the demuxer, so it is made readable
            // before its lines are loaded.
            format->streams[entry.stream_index]->discard = AVDISCARD_DEFAULT;
            ret = LoadTextSubtitleStream(format, entry.stream_index, charset, style, m_secondary_ass);
            // Loaded events count from the main input's start; DrawSecondarySubtitle subtracts
            // this origin, e.g. origin 10 s and picture pts 12.5 s give 2500 ms plus the delay.
            m_secondary_origin = MainStartTime();
        }
    } else {
        AVFormatContext* context = m_main_input.Context();
        if (!context || entry.stream_index < 0 || entry.stream_index >= static_cast<int>(context->nb_streams))
            return AVERROR(EINVAL);
        AVStream* stream = context->streams[entry.stream_index];
        if (!IsTextSubtitleCodec(stream->codecpar->codec_id)) return AVERROR(EINVAL);
        AVCodecContext* raw = nullptr;
        ret = OpenSubtitleDecoder(stream, std::nullopt, &raw);
        if (ret >= 0) {
            // Owned from here on, so any early exit frees the context.
            std::unique_ptr<AVCodecContext, CodecContextFree> decoder(raw);
            SetUpAssForStream(m_secondary_ass, context, decoder.get(), style);
            {
                std::lock_guard lock(m_secondary_mutex);
                // Published under the mutex because the read thread decodes with it.
                m_secondary_decoder = std::move(decoder);
            }
            m_secondary_origin = 0.0;
            stream->discard = AVDISCARD_DEFAULT;
            // The index is set only after the decoder is in place, and FlushSecondarySubtitle
            // checks both.
            m_secondary_stream_index = entry.stream_index;
            // The lines already passed are read again from where the picture stands.
            const double clock = MasterClock();
            // A zero-step seek to the master clock; a NaN clock, with nothing playing, skips it.
            if (!std::isnan(clock)) SeekRelative(0, clock);
        }
    }
    if (ret < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Cannot show the secondary subtitle\n");
        // Closing again leaves no half-opened state after any failure on either path.
        CloseSecondarySubtitle();
        return ret;
    }
    m_secondary_ass.ForceTopAlignment();
    m_secondary_position = position;
    RequestRedraw();
    return 0;
}

void PelmoraEngine::DecodeSecondaryPacket(const AVPacket* packet)
{
    // The lock is held for the whole decode, so a close cannot free the decoder mid-call.
    std::lock_guard lock(m_secondary_mutex);
    if (!m_secondary_decoder) return;
    AVSubtitle sub{};
    int got = 0;
    // A line that fails to decode is skipped.
    if (avcodec_decode_subtitle2(m_secondary_decoder.get(), &sub, &got, const_cast<AVPacket*>(packet)) >= 0 && got) {
        ProcessSubtitle(m_secondary_ass, sub);
        avsubtitle_free(&sub);
    }
}

// Called by CarryOutSeek after each seek: drops the decoder's buffered data and the libass events,
// so lines from before the seek do not linger.
void PelmoraEngine::FlushSecondarySubtitle()
{
    // Tracks loaded from a file leave the index at -1 and keep their events across seeks, having
    // been loaded whole.
    if (m_secondary_stream_index < 0) return;
    std::lock_guard lock(m_secondary_mutex);
    if (!m_secondary_decoder) return;
    avcodec_flush_buffers(m_secondary_decoder.get());
    m_secondary_ass.FlushEvents();
}

void PelmoraEngine::DrawSecondarySubtitle(const FFFrame& picture, const LogicalViewport& viewport)
{
    if (m_secondary_position < 0 || std::isnan(picture.pts)) return;
    // E.g. pts 65.2 s, origin 0 and a delay of -500 ms give 64700 ms.
    const int64_t time_ms = m_subtitle_delay + static_cast<int64_t>((picture.pts - m_secondary_origin) * 1000);
    int window_w = 0, window_h = 0;
    SDL_GetWindowSize(m_window, &window_w, &window_h);
    if (!PrepareTextSubtitles(m_secondary_ass, *m_renderer, m_secondary_texture, time_ms, window_w, window_h,
                              picture.width, picture.height))
        return;
    (void)viewport;
    // Drawn with the same rotation and flip as the picture.
    m_renderer->CopyVisible(m_secondary_texture, nullptr, m_turn.angle, m_turn.flip);
}

}  // namespace MediaPlayer
