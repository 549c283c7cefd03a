// SPDX-License-Identifier: GPL-3.0-or-later
// Seek commands (user-interface thread) and carrying them out (read thread).
#include <algorithm>
#include <cmath>

#include "engine/pelmora_engine.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

// The target is in the main input's seek units: bytes when SeekByBytes() is 1, otherwise
// AV_TIME_BASE microseconds. Only the request is recorded here; the read thread sees the pending
// flag and later runs CarryOutSeek.
void PelmoraEngine::RequestSeekTarget(int64_t target)
{
    m_main_input.RequestSeek(target);
    // Seconds from the input's origin, for PendingSeekTarget, e.g. target 12,000,000 with origin
    // 2,000,000 gives 10.0; byte seeks give kNoPosition.
    m_requested_seek = m_main_input.SeekByBytes() != 1 && m_main_input.Context()
                           ? static_cast<double>(target - m_main_input.TargetOrigin()) / AV_TIME_BASE
                           : kNoPosition;
    AVStream* subtitle = m_subtitle_stream;
    if (subtitle && m_subtitle_input.Opened() && m_subtitle_input.SeekByBytes() != 1) {
        const auto origin = static_cast<int64_t>(m_subtitle_file_origin * AV_TIME_BASE);
        // The subtitle file counts from its own origin: the target is shifted, clamped at zero and
        // converted to the stream's time base, e.g. origin 3 s and target 2 s request 0.
        int64_t rescaled = av_rescale_q(std::max<int64_t>(target - origin, 0), AV_TIME_BASE_Q, subtitle->time_base);
        if (rescaled >= 0) m_subtitle_input.RequestSeek(rescaled);
    }
    // The flag is set before the wake-up, so the woken read thread finds it.
    m_state |= kStateSeekPending;
    WakeReadThread();
}

void PelmoraEngine::NoteSeekCommand()
{
    // Zero marks that no picture has yet arrived for this seek.
    m_stats.seek_picture_time = 0.0;
    m_stats.seek_request_time = Now();
}

bool PelmoraEngine::CanSeek() const
{
    const AVFormatContext* context = m_main_input.Context();
    if (!m_main_input.Opened() || !context) return false;
    // Readers without I/O of FFmpeg's own (RTSP, HLS) seek their own way.
    return !context->pb || (context->pb->seekable & AVIO_SEEKABLE_NORMAL);
}

// Moves by increment seconds, or bytes in byte mode, from a reference. A NaN increment does
// nothing. In byte mode the reference is the byte position of the last video frame, else of the
// last audio frame; otherwise it is position, or the master clock when position is NaN.
void PelmoraEngine::SeekRelative(double increment, double position)
{
    if (std::isnan(increment)) return;
    if (!CanSeek()) {
        av_log(nullptr, AV_LOG_VERBOSE, "The input cannot seek: the seek is refused\n");
        return;
    }
    double reference;
    if (m_main_input.SeekByBytes() == 1) {
        reference = -1;
        if (m_video_stream) reference = static_cast<double>(m_video_decoder.Frames().LastPosition());
        if (reference < 0 && m_audio_stream) reference = static_cast<double>(m_audio_decoder.Frames().LastPosition());
    } else {
        reference = std::isnan(position) ? MasterClock() : position;
    }
    int64_t target = m_main_input.RelativeTarget(increment, reference);
    if (target < 0) return;  // also AV_NOPTS_VALUE: nothing to seek in
    NoteSeekCommand();
    RequestSeekTarget(target);
}

void PelmoraEngine::SeekTo(int64_t target_us)
{
    if (!CanSeek()) {
        av_log(nullptr, AV_LOG_VERBOSE, "The input cannot seek: the seek is refused\n");
        return;
    }
    int64_t target = m_main_input.AbsoluteTarget(target_us);
    if (target < 0) return;
    NoteSeekCommand();
    RequestSeekTarget(target);
}

// Moves step chapters from the current one. With one chapter or none, or when the step leaves the
// chapter range, it falls back to SeekRelative(increment).
void PelmoraEngine::SeekChapter(double increment, int step)
{
    AVFormatContext* context = m_main_input.Context();
    if (!m_main_input.Opened() || !context) return;
    int count = static_cast<int>(context->nb_chapters);
    if (count <= 1) {
        SeekRelative(increment);
        return;
    }
    double clock = MasterClock();
    // The current position in microseconds, from the clock or, when the clock is NaN, from the
    // last seek.
    int64_t position = std::isnan(clock) ? m_main_input.SeekPosition() : static_cast<int64_t>(clock * 1000000.0);
    // Paused on a chapter's start, the clock reads a little before it: that chapter is the current one.
    constexpr int64_t kChapterSlackUs = 500000;
    // E.g. paused at 59.8 s before a chapter starting at 60 s: 59.8 + 0.5 = 60.3 s, so that
    // chapter counts as current.
    position += kChapterSlackUs;
    int i = 0;
    // Stops at the first chapter starting after the position; the one before it is the current
    // one.
    for (; i < count; ++i) {
        const AVChapter* chapter = context->chapters[i];
        if (av_compare_ts(position, AV_TIME_BASE_Q, chapter->start, chapter->time_base) < 0) break;
    }
    // E.g. starts 0, 60 and 120 s at 75 s: the loop stops at 2, the current chapter is 1 and step
    // +1 gives 2. Past every start the index becomes count, so -1 lands on the last chapter and +1
    // falls back.
    i = (i < count ? i - 1 : count) + step;
    if (i < 0 || i >= count) {
        SeekRelative(increment);
        return;
    }
    av_log(nullptr, AV_LOG_VERBOSE, "Seeking to chapter %d.\n", i);
    int64_t start = av_rescale_q(context->chapters[i]->start, context->chapters[i]->time_base, AV_TIME_BASE_Q);
    // Chapter starts are absolute; SeekTo adds the input's start time again.
    SeekTo(start - m_main_input.TargetOrigin());
}

double PelmoraEngine::PendingSeekTarget() const
{
    return m_requested_seek;
}

// Fails when a loop seek has already failed or the input cannot seek; the target is the input's
// start time, or 0 for byte seeks or an unknown start.
bool PelmoraEngine::LoopToStart()
{
    if (m_loop_seek_failed || !CanSeek()) return false;
    AVFormatContext* context = m_main_input.Context();
    int64_t target = 0;
    if (m_main_input.SeekByBytes() != 1 && context->start_time != AV_NOPTS_VALUE) target = context->start_time;
    m_loop_seek_pending = true;
    RequestSeekTarget(target);
    return true;
}

// Runs on the read thread for a pending seek: moves the main input, then the subtitle file,
// flushes every decoder and resets the position markers. Pause, the loop state and the seek flag
// are handled even when the seek failed, and kMsgSeekDone carries its result.
void PelmoraEngine::CarryOutSeek()
{
    int ret = m_main_input.SeekInput(-1);
    if (ret >= 0) {
        if (m_external_subtitle) {
            // Track switching may have closed the file since the flag was read: look again under its lock.
            std::lock_guard lock(m_subtitle_input.Mutex());
            if (m_external_subtitle && m_subtitle_input.Opened() && !m_subtitle_input.Aborted())
                m_subtitle_input.SeekInput(m_subtitle_stream_index);
        }
        if (m_audio_stream) m_audio_decoder.FlushForSeek();
        if (m_subtitle_stream) m_subtitle_decoder.FlushForSeek();
        FlushSecondarySubtitle();
        if (m_video_stream) m_video_decoder.FlushForSeek();
        // Tells the recorder whether the seek came from a track switch; exchange clears that flag
        // for the next seek.
        m_recorder.Discontinuity(m_seek_for_switch.exchange(false));
        m_bitmap_resync_pending = true;
        m_read_until_us = m_landed_us = m_indexed_until_us = INT64_MIN;
        double target =
            m_main_input.SeekByBytes() == 1 ? NAN : static_cast<double>(m_main_input.SeekPosition()) / 1000000.0;
        m_external_clock.Set(target, 0);
    }
    if (m_loop_seek_pending) {
        // A loop that cannot seek back ends normally at the next end of input.
        m_loop_seek_failed = ret < 0;
        m_loop_seek_pending = false;
    }
    // As in StepFrame: playback resumes and the step flag is set after a seek made while paused.
    if (m_paused) {
        DoTogglePause();
        m_step = true;
    }
    // The A-B loop starts at its A, not at the key frame before it.
    if (m_accurate_seek || m_ab_seek_pending) StartAccurateSeek();
    m_ab_seek_pending = false;
    m_queue_attachments = true;
    m_eof = false;
    m_seek_was_made = true;
    // The pending flag is cleared only after all the state above is reset, and the message carries
    // whole seconds and the seek's result.
    m_state &= ~kStateSeekPending;
    m_messages.Post(kMsgSeekDone, static_cast<int>(m_main_input.SeekPosition() / 1000000), ret);
}

}  // namespace MediaPlayer
