// SPDX-License-Identifier: GPL-3.0-or-later
// Options beyond plain playback: the A-B loop, the sound's delay, deinterlacing, volume levelling,
// tone-mapping. Each takes effect while playing; the filter graphs are rebuilt for the last three.
#include <algorithm>
#include <cmath>

#include "engine/pelmora_engine.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

namespace {

constexpr int64_t kMaxAudioDelayMs = 10000;

// The input's start in whole seconds, as Position() leaves it out.
double StartSeconds(const AVFormatContext* context, bool realtime)
{
    if (realtime || !context || context->start_time == AV_NOPTS_VALUE || context->start_time <= 0) return 0;
    return static_cast<double>(context->start_time / 1000000);  // NOLINT(bugprone-integer-division): whole seconds
}

}  // namespace

void PelmoraEngine::SetOptions(const PelmoraOptions& options)
{
    m_options = options;
    m_accurate_seek = options.accurate_seek;
    SetAbLoop(options.ab_loop_start, options.ab_loop_end);
    m_audio_delay_ms = std::clamp(options.audio_delay_ms, -kMaxAudioDelayMs, kMaxAudioDelayMs);
    m_deinterlace = options.deinterlace;
    m_normalize_volume = options.normalize_volume;
    m_tone_map = options.tone_map;
}

void PelmoraEngine::SetAbLoop(double start, double end)
{
    if (std::isnan(start) || start < 0) {
        m_ab_loop_start = kNoPosition;
        m_ab_loop_end = kNoPosition;
        return;
    }
    if (!std::isnan(end) && end < start) std::swap(start, end);
    // An empty loop would seek forever.
    if (!std::isnan(end) && end - start < 0.001) end = kNoPosition;
    m_ab_loop_start = start;
    m_ab_loop_end = end;
}

bool PelmoraEngine::CheckAbLoop(bool drained)
{
    const double start = m_ab_loop_start, end = m_ab_loop_end;
    if (std::isnan(start) || std::isnan(end) || (m_state & kStateSeekPending)) return false;
    // After the loop's seek the clocks read NaN until the pictures and sound of the new serial
    // play, so a position past the end is never the old one seen twice.
    double position = Position();
    // Paused, the sound does not play, so its clock stays unset after a seek: the picture on
    // screen tells where playback stands.
    if (std::isnan(position) && m_paused && m_video_stream) {
        const double shown = m_video_clock.Value();
        if (!std::isnan(shown)) position = shown - StartSeconds(m_main_input.Context(), m_realtime);
    }
    if (!drained && (std::isnan(position) || position < end)) return false;
    av_log(nullptr, AV_LOG_VERBOSE, "A-B loop: back to %.3f s\n", start);
    m_ab_seek_pending = true;
    SeekTo(static_cast<int64_t>(start * 1000000.0));
    m_ab_seek_pending = (m_state & kStateSeekPending) != 0;
    return m_ab_seek_pending;
}

void PelmoraEngine::SetAudioDelay(int64_t delay_ms)
{
    // The clock of the sound moves, not the sound: the pictures catch up or wait under the usual
    // sync rule, and the sound plays on without a gap.
    m_audio_delay_ms = std::clamp(delay_ms, -kMaxAudioDelayMs, kMaxAudioDelayMs);
}

void PelmoraEngine::SetDeinterlace(DeinterlaceMode mode)
{
    m_deinterlace = mode;
    std::lock_guard lock(m_video_filter_mutex);
    m_video_reconfigure = true;
}

void PelmoraEngine::SetNormalizeVolume(bool on)
{
    m_normalize_volume = on;
    std::lock_guard lock(m_audio_filter_mutex);
    m_audio_reconfigure = true;
}

void PelmoraEngine::SetToneMapping(bool on)
{
    m_tone_map = on;
    std::lock_guard lock(m_video_filter_mutex);
    m_video_reconfigure = true;
}

}  // namespace MediaPlayer
