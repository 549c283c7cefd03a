// SPDX-License-Identifier: GPL-3.0-or-later
// The refresh timer thread and the RefreshVideo command around one refresh pass.
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/pelmora_engine.h"

namespace MediaPlayer {

namespace {

constexpr double kLongestWait = 0.01;
// With nothing to draw the refreshes only move the position the window shows.
constexpr double kPositionTick = 0.25;
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

// Each request waits for its refresh: the refresh tells when the next picture is due, and the
// timer sleeps until then (at most 10 ms while pictures or a visualisation play). Reading the time
// before the refresh has run would put every picture on a 10 ms grid.
void PelmoraEngine::RefreshTimerThread()
{
    while (!(m_state & kStateClosing)) {
        const double longest = LongestTimerWait();
        m_next_refresh_at = Now() + longest;
        // Refresh requests follow the "playing" message, never precede it; with nothing that can fall
        // due (paused, no redraw asked for) a request would find nothing to do.
        if (!std::isinf(longest) && m_playing_announced && !m_refresh_in_progress && !(m_state & kStateClosing)) {
            std::unique_lock lock(m_refresh_mutex);
            const uint64_t seen = m_refreshes_run;
            m_messages.Post(kMsgRefresh);
            // A request the window never answers (closing) costs one period, as before.
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestWait);
            m_refresh_done.wait_until(lock, until, [&] { return m_refreshes_run != seen; });
        }
        const double wait = m_next_refresh_at - Now();
        if (wait > 0) {
            // A wake-up (a picture queued while none was waiting, a redraw, pause or close) ends the
            // sleep: a picture is shown now rather than at the end of an idle period.
            std::unique_lock lock(m_refresh_mutex);
            if (std::isinf(wait)) {
                m_timer_wake.wait(lock, [this] { return m_timer_woken; });
            } else {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
                m_timer_wake.wait_until(lock, deadline, [this] { return m_timer_woken; });
            }
        }
        std::lock_guard lock(m_refresh_mutex);
        m_timer_woken = false;
    }
}

// Nothing due, nothing runs: paused, the timer sleeps until something wakes it.
double PelmoraEngine::LongestTimerWait() const
{
    if (!m_playing_announced || m_force_refresh) return kLongestWait;
    if (m_paused) return kForever;
    const bool pictures = m_video_stream && !HasAttachedPicture();
    const bool visualisation = !m_options.display_disabled && (m_show_mode == 1 || m_show_mode == 2);
    const bool clock_follows_input = m_realtime && MasterSyncType() == 2;
    if (!pictures && !visualisation && !clock_follows_input) return kPositionTick;
    return kLongestWait;
}

void PelmoraEngine::WakeRefreshTimer()
{
    {
        std::lock_guard lock(m_refresh_mutex);
        m_timer_woken = true;
    }
    m_timer_wake.notify_all();
}

bool PelmoraEngine::RefreshVideo()
{
    {
        std::lock_guard lock(m_refresh_mutex);
        m_refresh_in_progress = true;
    }
    bool ran = false;
    if (!m_main_input.Aborted() && (!m_paused || m_force_refresh)) {
        RefreshPictures();
        ran = true;
    }
    {
        std::lock_guard lock(m_refresh_mutex);
        m_refresh_in_progress = false;
        ++m_refreshes_run;
    }
    m_refresh_done.notify_all();
    return ran;
}

bool PelmoraEngine::StepFrame()
{
    AVStream* video = m_video_stream;
    if (!video || m_video_decoder.Frames().Remaining() == 0 || HasAttachedPicture()) return false;
    if (m_paused) DoTogglePause();
    m_step = true;
    WakeRefreshTimer();
    return true;
}

}  // namespace MediaPlayer
