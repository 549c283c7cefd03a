// Picture timing of the video refresh without drawing: takes pictures when they are due, drops late
// ones and keeps the clocks. The drawing refresh replaces this file.
#include <cmath>

#include "engine/pelmora.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

namespace {

// Gives 0 for pictures of different serials. Otherwise it gives the pts gap, or a's own duration
// when the gap is NaN, not positive or above max_frame_duration. Example: pts 1.00 and 1.04 give
// 0.04, while 1.00 and 0.98 give a->duration.
double DurationBetween(const FFFrame* a, const FFFrame* b, double max_frame_duration) {
  if (a->serial != b->serial) return 0.0;
  double d = b->pts - a->pts;
  if (std::isnan(d) || d <= 0 || d > max_frame_duration) return a->duration;
  return d;
}

}  // namespace

void Pelmora::RefreshPictures() {
  if (!m_paused && MasterSyncType() == 2 && m_realtime) UpdateExternalClockSpeed();
  double period = m_options.visualisation_period;
  if (!m_options.display_disabled && (m_show_mode == 1 || m_show_mode == 2) && m_audio_stream) {
    double now = Now();
    if (m_force_refresh || m_last_vis_time + period < now) {
      DrawVisualisation();
      m_last_vis_time = now;
    }
    // Shortens the caller's wait so it wakes by the next visualisation time. Example: last 10.000,
    // period 0.020, now 10.005 gives at most 0.015.
    m_remaining_time = std::min(m_remaining_time.load(), m_last_vis_time + period - now);
  }
  FrameQueue& pictures = m_video_decoder.Frames();
  while (m_video_stream && pictures.Remaining() > 0) {
    FFFrame* last = pictures.PeekLast();
    FFFrame* vp = pictures.Peek();
    // The picture belongs to an older packet serial, so it is skipped without being shown or
    // counted.
    if (vp->serial != m_video_decoder.Packets().Serial()) {
      pictures.Next();
      continue;
    }
    // On a serial change the timer restarts from now, so the first delay after a seek is counted
    // from the moment it is seen.
    if (last->serial != vp->serial) m_frame_timer = Now();
    if (m_paused) break;
    double delay = TargetDelay(DurationBetween(last, vp, m_max_frame_duration));
    double time = Now();
    if (std::isnan(m_frame_timer.load()) || m_frame_timer > time) m_frame_timer = time;
    // Not yet due. Example: timer 5.00, delay 0.04 and time 5.01 leave 0.03 to wait, and the
    // picture stays queued.
    if (time < m_frame_timer + delay) {
      m_remaining_time = std::min(m_remaining_time.load(), m_frame_timer + delay - time);
      break;
    }
    // The timer advances by the delay rather than jumping to now, which keeps the cadence. More
    // than 0.1 s behind it resyncs instead: 5.00 + 0.04 = 5.04 against time 5.20 puts the timer at
    // 5.20.
    m_frame_timer = m_frame_timer + delay;
    if (delay > 0 && time - m_frame_timer > 0.1) m_frame_timer = time;
    {
      std::lock_guard lock(pictures.Mutex());
      if (!std::isnan(vp->pts)) {
        m_video_clock.Set(vp->pts, vp->serial);
        m_external_clock.SyncTo(m_video_clock);
      }
    }
    if (pictures.Remaining() > 1) {
      FFFrame* next = pictures.PeekNext();
      double duration = DurationBetween(vp, next, m_max_frame_duration);
      int drop = m_options.frame_drop;
      // Dropping needs a following picture and no single step. The current picture is dropped when
      // the time has already passed the next one's due time.
      if (!m_step && (drop > 0 || (drop && MasterSyncType() != 1)) && time > m_frame_timer + duration) {
        ++m_stats.dropped;
        pictures.Next();
        continue;
      }
    }
    double now = Now();
    ++m_stats.shown;
    if (m_stats.first_picture_time == 0.0) m_stats.first_picture_time = now;
    if (m_stats.seek_request_time > 0.0 && m_stats.seek_picture_time == 0.0) m_stats.seek_picture_time = now;
    double av = std::fabs(m_video_clock.Value() - MasterClock());
    if (!std::isnan(av) && av > m_stats.max_av_diff) m_stats.max_av_diff = av;
    pictures.Next();
    m_force_refresh = true;
    // In step mode, pauses again after exactly one picture is shown.
    if (m_step && !m_paused) DoTogglePause();
  }
  // Drawing of the shown picture goes here (display step).
  m_force_refresh = false;
}

}  // namespace MediaPlayer
