// The refresh timer thread and the RefreshVideo command around one refresh pass.
#include <chrono>
#include <thread>

#include "engine/pelmora_engine.h"

namespace MediaPlayer {

void PelmoraEngine::RefreshTimerThread()
{
    while (!(m_state & kStateClosing)) {
        double remaining = m_remaining_time.exchange(0.01);
        if (remaining > 0) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(remaining, 0.01));
            while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
        }
        m_remaining_time = 0.01;
        // Refresh requests follow the "playing" message, never precede it.
        if (m_playing_announced && !m_refresh_in_progress && !(m_state & kStateClosing)) m_messages.Post(kMsgRefresh);
    }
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
