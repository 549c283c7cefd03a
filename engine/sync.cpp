// SPDX-License-Identifier: GPL-3.0-or-later
// Master clock choice, pause, the A/V correction rules and the accurate-seek handshake.
#include <chrono>
#include <cmath>

#include "engine/pelmora_engine.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace MediaPlayer {

namespace {

// Audio differences of 10 s or more are not corrected, and they restart the averaging.
constexpr double kNoSyncThreshold = 10.0;
// The video correction threshold is the frame delay clamped to 0.04–0.1 s.
constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
// Frames longer than 0.1 s are lengthened by the whole difference instead of being doubled.
constexpr double kFrameDupThreshold = 0.1;
// This many differences are accumulated before any audio sample correction.
constexpr int kAudioDiffAverageCount = 20;
// Audio correction changes a block by at most ±10% of its samples.
constexpr int kSampleCorrectionPercent = 10;
// The external clock speed moves in steps of 0.001 within 0.900–1.010.
constexpr double kExternalSpeedMin = 0.900;
constexpr double kExternalSpeedMax = 1.010;
constexpr double kExternalSpeedStep = 0.001;
// This bounds how many frames one accurate seek may drop per stream.
constexpr int kMaxAccurateSeekDrops = 1000;

}  // namespace

int PelmoraEngine::MasterSyncType() const
{
    // Sync type 1 falls back to 0 without a video stream, type 0 falls back to 2 without an audio
    // stream, and any other value gives 2.
    switch (m_sync_type) {
        case 1:
            return m_video_stream ? 1 : 0;
        case 0:
            return m_audio_stream ? 0 : 2;
        default:
            return 2;
    }
}

double PelmoraEngine::MasterClock() const
{
    switch (MasterSyncType()) {
        case 0:
            return m_audio_clock.Value();
        case 1:
            return m_video_clock.Value();
        default:
            return m_external_clock.Value();
    }
}

void PelmoraEngine::TogglePause()
{
    // Pause requests made while closing are ignored.
    if (m_state & kStateClosing) return;
    DoTogglePause();
    if (m_paused)
        m_state |= kStatePausedByUser;
    else
        m_state &= ~kStatePausedByUser;
    // Any single-frame step in progress is cancelled.
    m_step = false;
}

void PelmoraEngine::DoTogglePause()
{
    if (m_paused) {
        // On resume, the frame timer moves forward by the time since the video clock was last
        // updated, so frames are not treated as late.
        m_frame_timer = m_frame_timer + Now() - m_video_clock.LastUpdated();
        if (m_pause_result != AVERROR(ENOSYS)) m_video_clock.SetPaused(false);
        m_video_clock.Set(m_video_clock.Value(), m_video_clock.Serial());
        m_audio_clock.Set(m_audio_clock.Value(), m_audio_clock.Serial());
    }
    m_external_clock.Set(m_external_clock.Value(), m_external_clock.Serial());
    bool paused = !m_paused;
    m_paused = paused;
    m_external_clock.SetPaused(paused);
    m_video_clock.SetPaused(paused);
    m_audio_clock.SetPaused(paused);
    WakeRefreshTimer();
    // The refresh timer, read thread and sound device are woken so that each one sees the new
    // pause state.
    WakeReadThread();
    WakeSoundDevice();
}

double PelmoraEngine::TargetDelay(double delay) const
{
    if (MasterSyncType() == 1) return delay;
    double diff = m_video_clock.Value() - MasterClock();
    // Example: a delay of 0.04 gives a threshold of 0.04. A diff of −0.06 gives max(0, −0.02) = 0.
    // A diff of 0.05 doubles the delay to 0.08. With a delay of 0.2 and a diff of 0.15, the delay
    // becomes 0.35.
    double threshold = std::max(kSyncThresholdMin, std::min(kSyncThresholdMax, delay));
    // A difference of a whole maximum frame duration or more, or NaN, is left uncorrected.
    if (!std::isnan(diff) && std::fabs(diff) < m_max_frame_duration) {
        if (diff <= -threshold)
            delay = std::max(0.0, delay + diff);
        else if (diff >= threshold && delay > kFrameDupThreshold)
            delay = delay + diff;
        else if (diff >= threshold)
            delay = 2 * delay;
    }
    return delay;
}

int PelmoraEngine::WantedSampleCount(int samples, int sample_rate)
{
    if (MasterSyncType() == 0) return samples;
    double diff = m_audio_clock.Value() - MasterClock();
    if (std::isnan(diff) || std::fabs(diff) >= kNoSyncThreshold) {
        m_audio_diff_cum = 0;
        m_audio_diff_avg_count = 0;
        return samples;
    }
    // The cumulative sum decays by m_audio_diff_avg_coef on each call, and the multiplication by
    // (1 − coef) below turns it into a weighted average.
    m_audio_diff_cum = diff + m_audio_diff_avg_coef * m_audio_diff_cum;
    if (m_audio_diff_avg_count < kAudioDiffAverageCount) {
        ++m_audio_diff_avg_count;
        return samples;
    }
    double average = m_audio_diff_cum * (1.0 - m_audio_diff_avg_coef);
    if (std::fabs(average) < m_audio_diff_threshold) return samples;
    // Example: 1024 samples at 48000 Hz with diff 0.01 wants 1504, which is clamped to 921–1126
    // and gives 1126.
    int wanted = samples + static_cast<int>(diff * sample_rate);
    int min = samples * (100 - kSampleCorrectionPercent) / 100;
    int max = samples * (100 + kSampleCorrectionPercent) / 100;
    return std::clamp(wanted, min, max);
}

void PelmoraEngine::UpdateExternalClockSpeed()
{
    int video_packets = m_video_decoder.Packets().Count();
    int audio_packets = m_audio_decoder.Packets().Count();
    bool has_video = m_video_stream_index >= 0, has_audio = m_audio_stream_index >= 0;
    double speed = m_external_clock.Speed();
    // If a present stream has 2 or fewer queued packets, the clock slows. If every present stream
    // has more than 10, it speeds up. Otherwise it steps back toward 1.0, for example from 0.995
    // to 0.996.
    if ((has_video && video_packets <= 2) || (has_audio && audio_packets <= 2)) {
        m_external_clock.SetClockSpeed(std::max(kExternalSpeedMin, speed - kExternalSpeedStep));
    } else if ((!has_video || video_packets > 10) && (!has_audio || audio_packets > 10)) {
        m_external_clock.SetClockSpeed(std::min(kExternalSpeedMax, speed + kExternalSpeedStep));
    } else if (speed != 1.0) {
        m_external_clock.SetClockSpeed(speed + kExternalSpeedStep * (1.0 - speed) / std::fabs(1.0 - speed));
    }
}

void PelmoraEngine::StartAccurateSeek()
{
    // Byte positions cannot be compared with frame times: only time seeks are made accurate.
    if (m_main_input.SeekByBytes() == 1) return;
    {
        std::lock_guard lock(m_accurate_seek_mutex);
        m_audio_drop_count = m_video_drop_count = 0;
        // Only streams that exist get a request; both condition variables are notified so that any
        // waiting thread rechecks.
        m_video_seek_request = m_video_stream != nullptr;
        m_audio_seek_request = m_audio_stream != nullptr;
    }
    m_audio_reached.notify_all();
    m_video_reached.notify_all();
}

// True when the decoded audio frame lies before the pending seek target and is dropped.
bool PelmoraEngine::AccurateSeekAudio(const AVFrame* frame)
{
    std::unique_lock lock(m_accurate_seek_mutex);
    // No frames are dropped while a new seek is still pending.
    if (!m_audio_seek_request || (m_state & kStateSeekPending)) return false;
    int64_t target = m_main_input.SeekPosition();
    if (frame->pts != AV_NOPTS_VALUE && frame->sample_rate > 0) {
        // The pts is read in units of 1/sample_rate. Example: pts 48000 at 48000 Hz with 1024
        // samples ends at about 1.0213 s, so a target of 2,000,000 µs drops the frame.
        double start = static_cast<double>(frame->pts) / frame->sample_rate;
        double end = start + static_cast<double>(frame->nb_samples) / frame->sample_rate;
        if (static_cast<double>(target) > end * 1000000.0 && m_audio_drop_count < kMaxAccurateSeekDrops) {
            ++m_audio_drop_count;
            return true;
        }
    }
    // Once the target is reached, the audio request is cleared and the video side is woken.
    m_audio_drop_count = 0;
    m_audio_seek_request = false;
    m_audio_reached.notify_all();
    auto target_changed = [&] { return m_main_input.SeekPosition() != target; };
    if (m_video_seek_request && !m_main_input.Aborted()) {
        // Waits up to accurate_seek_wait_ms for video to reach the target as well, ending early on
        // abort, on a target change or while closing.
        m_video_reached.wait_for(lock, std::chrono::milliseconds(m_options.accurate_seek_wait_ms), [&] {
            return !m_video_seek_request || m_main_input.Aborted() || target_changed() || (m_state & kStateClosing);
        });
    }
    // If the target moved during the wait, the request is re-armed and this frame is dropped too.
    if (target_changed() && !m_main_input.Aborted()) {
        m_audio_seek_request = true;
        return true;
    }
    return false;
}

// True when the filtered picture (pts in seconds, NaN for none) lies before the seek target.
bool PelmoraEngine::AccurateSeekVideo(const AVFrame* frame, double pts)
{
    (void)frame;
    std::unique_lock lock(m_accurate_seek_mutex);
    if (!m_video_seek_request || (m_state & kStateSeekPending)) return false;
    int64_t target = m_main_input.SeekPosition();
    // A picture without a pts is never dropped.
    if (!std::isnan(pts) && static_cast<double>(target) > pts * 1000000.0 &&
        m_video_drop_count < kMaxAccurateSeekDrops) {
        ++m_video_drop_count;
        return true;
    }
    // Mirrors the audio side: clear the request, wake audio, then wait for audio to reach the
    // target.
    m_video_drop_count = 0;
    m_video_seek_request = false;
    m_video_reached.notify_all();
    auto target_changed = [&] { return m_main_input.SeekPosition() != target; };
    if (m_audio_seek_request && !m_main_input.Aborted()) {
        m_audio_reached.wait_for(lock, std::chrono::milliseconds(m_options.accurate_seek_wait_ms), [&] {
            return !m_audio_seek_request || m_main_input.Aborted() || target_changed() || (m_state & kStateClosing);
        });
    }
    // A target that changed during the wait re-arms the video request and drops this picture.
    if (target_changed() && !m_main_input.Aborted()) {
        m_video_seek_request = true;
        return true;
    }
    return false;
}

}  // namespace MediaPlayer
