// SPDX-License-Identifier: GPL-3.0-or-later
// One video refresh: takes the next picture when it is due, drops late ones, expires subtitles,
// and draws when something changed. Runs on the user-interface thread.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/pelmora_engine.h"

namespace MediaPlayer {

namespace {

double DurationBetween(const FFFrame* a, const FFFrame* b, double max_frame_duration)
{
    if (a->serial != b->serial) return 0.0;
    const double d = b->pts - a->pts;
    if (std::isnan(d) || d <= 0 || d > max_frame_duration) return a->duration;
    return d;
}

}  // namespace

void PelmoraEngine::RefreshPictures()
{
    if (!m_paused && MasterSyncType() == 2 && m_realtime) UpdateExternalClockSpeed();
    RefreshVisualisation();
    if (m_video_stream) TakeDuePictures();
    if (m_force_refresh && ShowsIdlePicture()) DrawIdlePicture();
    FrameQueue& pictures = m_video_decoder.Frames();
    if (!m_options.display_disabled && m_force_refresh && m_show_mode == 0 && pictures.ReadShown()) DisplayStep();
    m_force_refresh = false;
}

void PelmoraEngine::RefreshVisualisation()
{
    if (m_options.display_disabled || (m_show_mode != 1 && m_show_mode != 2) || !m_audio_stream) return;
    const double period = m_options.visualisation_period;
    const double now = Now();
    if (m_force_refresh || m_last_vis_time + period < now) {
        DisplayStep();
        ++m_visualisation_draws;
        m_last_vis_time = now;
    }
    LowerRemainingTime(now, m_last_vis_time + period - now);
}

void PelmoraEngine::LowerRemainingTime(double now, double remaining)
{
    // The timer raises this before each request; a lowering lost to that (a refresh that ran late)
    // costs at most one period.
    m_next_refresh_at = std::min(m_next_refresh_at.load(), now + remaining);
}

void PelmoraEngine::TakeDuePictures()
{
    FrameQueue& pictures = m_video_decoder.Frames();
    while (pictures.Remaining() > 0) {
        FFFrame* last = pictures.PeekLast();
        FFFrame* vp = pictures.Peek();
        if (vp->serial != m_video_decoder.Packets().Serial()) {
            pictures.Next();
            continue;
        }
        if (last->serial != vp->serial) m_frame_timer = Now();
        if (m_paused) return;
        if (m_pictures_wait_for_sound && PicturesWaitForSound(Now())) return;

        const double delay = TargetDelay(DurationBetween(last, vp, m_max_frame_duration));
        const double time = Now();
        if (std::isnan(m_frame_timer.load()) || m_frame_timer > time) m_frame_timer = time;
        const double due = m_frame_timer + delay;
        if (time < due) {
            LowerRemainingTime(time, due - time);
            return;
        }
        m_frame_timer = due;
        if (delay > 0 && time - m_frame_timer > 0.1) m_frame_timer = time;
        {
            // Frame queue before clock.
            std::lock_guard lock(pictures.Mutex());
            if (!std::isnan(vp->pts)) {
                m_video_clock.Set(vp->pts, vp->serial);
                m_external_clock.SyncTo(m_video_clock);
            }
        }
        if (pictures.Remaining() > 1) {
            const double duration = DurationBetween(vp, pictures.PeekNext(), m_max_frame_duration);
            const int drop = m_options.frame_drop;
            if (!m_step && (drop == 1 || (drop == -1 && MasterSyncType() != 1)) && time > m_frame_timer + duration) {
                ++m_stats.dropped;
                pictures.Next();
                continue;
            }
        }
        if (m_subtitle_stream) ExpireSubtitles();
        CountShownPicture(time - due);
        pictures.Next();
        m_force_refresh = true;
        if (m_step && !m_paused) DoTogglePause();
    }
}

// A sound device can take a second to start. Pictures running on meanwhile would stand still once
// the sound starts, and the sync rule leaves any offset under its threshold in place for good. So
// after the first picture the pictures wait (up to a limit) until the sound plays and reaches the
// one on screen, and the frame timer starts from there.
bool PelmoraEngine::PicturesWaitForSound(double time)
{
    constexpr double kLimit = 2.0;
    // A sound track that ended or failed before it sounded will not start: nothing to wait for.
    // (Read before the picture queue's lock: the sound queue has a lock of its own.)
    const bool no_sound_to_come =
        m_audio_thread_ended || (m_sound_clock_sets < 2 && m_audio_decoder.Frames().Remaining() == 0 &&
                                 m_audio_decoder.Finished() == m_audio_decoder.Packets().Serial());
    FrameQueue& pictures = m_video_decoder.Frames();
    std::lock_guard lock(pictures.Mutex());  // frame queue before clock
    const double shown = m_video_clock.Pts();
    if (std::isnan(m_video_clock.Value())) return false;  // the first picture shows at once
    if (m_sound_wait_until == 0.0) m_sound_wait_until = time + kLimit;
    const double sound = m_sound_clock_sets < 2 ? NAN : m_audio_clock.Value();
    const bool waiting = !m_step && MasterSyncType() == 0 && time < m_sound_wait_until && !no_sound_to_come;
    m_video_clock.Set(shown, m_video_clock.Serial());
    m_frame_timer = time;
    if (waiting && (std::isnan(sound) || sound < shown)) {
        if (!std::isnan(sound)) LowerRemainingTime(time, shown - sound);
        return true;
    }
    m_pictures_wait_for_sound = false;
    return false;
}

// Subtitles leave only when a picture is taken: while paused an expired one stays on screen.
void PelmoraEngine::ExpireSubtitles()
{
    FrameQueue& subtitles = m_subtitle_decoder.Frames();
    const double video_pts = m_video_clock.Pts();
    while (subtitles.Remaining() > 0) {
        FFFrame* sp = subtitles.Peek();
        FFFrame* sp2 = subtitles.Remaining() > 1 ? subtitles.PeekNext() : nullptr;
        const bool stale = sp->serial != m_subtitle_decoder.Packets().Serial() ||
                           video_pts > sp->pts + sp->subtitle.end_display_time / 1000.0 ||
                           (sp2 && video_pts > sp2->pts + sp2->subtitle.start_display_time / 1000.0);
        if (!stale) return;
        if (sp->uploaded && m_subtitle_texture.Get()) m_subtitle_texture.Clear();
        subtitles.Next();
    }
}

void PelmoraEngine::CountShownPicture(double late)
{
    const double now = Now();
    ++m_stats.shown;
    // The first picture has no due time of its own: the frame timer starts there.
    if (m_stats.first_picture_time == 0.0) {
        m_stats.first_picture_time = now;
    } else {
        const int bin = late > 0 ? static_cast<int>(std::min(late * 10000, PlaybackStats::kLateBins - 1.0)) : 0;
        ++m_stats.late_tenth_ms[bin];
        m_stats.late_sum = m_stats.late_sum + late;
        if (late > m_stats.late_max) m_stats.late_max = late;
    }
    if (m_stats.seek_request_time > 0.0 && m_stats.seek_picture_time == 0.0) m_stats.seek_picture_time = now;
    const double av = std::fabs(m_video_clock.Value() - MasterClock());
    if (std::isnan(av)) return;
    if (av > m_stats.max_av_diff) m_stats.max_av_diff = av;
    if (now - m_stats.first_picture_time >= 1.0 && av > m_stats.steady_max_av_diff) m_stats.steady_max_av_diff = av;
    m_stats.av_diff_sum += av;
    ++m_stats.av_diff_ms[std::min(static_cast<int>(av * 1000), PlaybackStats::kAvBins - 1)];
}

}  // namespace MediaPlayer
