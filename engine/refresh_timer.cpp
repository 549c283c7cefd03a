// The refresh timer thread and the RefreshVideo command around one refresh pass.
#include <chrono>

#include "engine/pelmora_engine.h"

namespace MediaPlayer {

// Each request waits for its refresh: the refresh tells when the next picture is due, and the
// timer sleeps until then (at most 10 ms). Reading the time before the refresh has run would put
// every picture on a 10 ms grid.
void PelmoraEngine::RefreshTimerThread()
{
    constexpr double kLongestWait = 0.01;
    while (!(m_state & kStateClosing)) {
        m_next_refresh_at = Now() + kLongestWait;
        // Refresh requests follow the "playing" message, never precede it.
        if (m_playing_announced && !m_refresh_in_progress && !(m_state & kStateClosing)) {
            std::unique_lock lock(m_refresh_mutex);
            const uint64_t seen = m_refreshes_run;
            m_messages.Post(kMsgRefresh);
            // A request the window never answers (closing) costs one period, as before.
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestWait);
            m_refresh_done.wait_until(lock, until, [&] { return m_refreshes_run != seen; });
        }
        const double wait = m_next_refresh_at - Now();
        if (wait > 0) {
            // A picture queued while none was waiting (the first one, the first after a seek) ends the
            // sleep: it is shown now rather than at the end of an idle period.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
            std::unique_lock lock(m_refresh_mutex);
            m_timer_wake.wait_until(lock, deadline, [this] { return m_picture_arrived; });
        }
        std::lock_guard lock(m_refresh_mutex);
        m_picture_arrived = false;
    }
}

void PelmoraEngine::WakeRefreshTimer()
{
    {
        std::lock_guard lock(m_refresh_mutex);
        m_picture_arrived = true;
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
    return true;
}

}  // namespace MediaPlayer
