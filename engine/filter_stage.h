#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

namespace MediaPlayer {

// The filtering step between a decoder and its frame queue. Until the filter graphs are wired in,
// frames pass through unchanged (time base and frame rate of the source).
class FilterStage {
 public:
  FilterStage();
  virtual ~FilterStage();
  FilterStage(const FilterStage&) = delete;
  FilterStage& operator=(const FilterStage&) = delete;

  int Configure(AVRational time_base, AVRational frame_rate);
  int PushFrame(AVFrame* frame);
  // 0 with a frame, AVERROR(EAGAIN) when empty.
  int PullFrame(AVFrame* frame);
  AVRational SinkTimeBase() const { return m_time_base; }
  AVRational SinkFrameRate() const { return m_frame_rate; }

 private:
  AVFrame* m_held = nullptr;  // owned
  bool m_has_frame = false;
  AVRational m_time_base{1, 1};
  AVRational m_frame_rate{0, 1};
};

}  // namespace MediaPlayer
