/*
 * Holds at most one frame between PushFrame and PullFrame: a new push drops any frame still held,
 * and a pull empties the stage. The time base and frame rate that Configure stores come back
 * unchanged.
 */
#include "engine/filter_stage.h"

extern "C" {
#include <libavutil/error.h>
}

namespace MediaPlayer {

FilterStage::FilterStage() : m_held(av_frame_alloc()) {}

FilterStage::~FilterStage() { av_frame_free(&m_held); }

int FilterStage::Configure(AVRational time_base, AVRational frame_rate) {
  if (!m_held) return AVERROR(ENOMEM);
  av_frame_unref(m_held);
  m_has_frame = false;
  m_time_base = time_base;
  m_frame_rate = frame_rate;
  return 0;
}

int FilterStage::PushFrame(AVFrame* frame) {
  if (!m_held) return AVERROR(ENOMEM);
  av_frame_unref(m_held);
  // The caller's frame is left empty; its references now belong to m_held.
  av_frame_move_ref(m_held, frame);
  m_has_frame = true;
  return 0;
}

int FilterStage::PullFrame(AVFrame* frame) {
  if (!m_has_frame) return AVERROR(EAGAIN);
  // Ownership moves back to the caller, so the stage holds nothing until the next push.
  av_frame_move_ref(frame, m_held);
  m_has_frame = false;
  return 0;
}

}  // namespace MediaPlayer
