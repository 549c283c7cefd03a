// Waves and spectrum of the last played samples, drawn on the window surface; measurements for tests.
#include <cmath>

#include <SDL.h>

#include "engine/pelmora.h"
#include "media/audio_visualisation.h"

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
}

namespace MediaPlayer {

namespace {

int Wrap(int index, int size) {
  index %= size;
  return index < 0 ? index + size : index;
}

// Windowed real DFT of 2 * nb_freq samples of one channel, starting at ring position `start`.
void TransformChannel(RDFTContext* rdft, float* data, const int16_t* ring, int start, int channels, int channel,
                      int nb_freq) {
  for (int i = 0; i < 2 * nb_freq; ++i) {
    double w = static_cast<double>(i - nb_freq) / nb_freq;
    // Every index wraps: the ring is read across its end.
    data[i] = static_cast<float>(ring[Wrap(start + channel + i * channels, Pelmora::kSampleRingSize)] * (1.0 - w * w));
  }
  av_rdft_calc(rdft, data);
}

}  // namespace

void Pelmora::EndSpectrum() { m_spectrum->Reset(); }

std::vector<int16_t> Pelmora::RecentSamples(int count) const {
  std::vector<int16_t> samples(static_cast<size_t>(std::max(0, count)));
  int start = m_sample_ring_index - count;
  for (int i = 0; i < count; ++i) samples[i] = m_sample_ring[Wrap(start + i, kSampleRingSize)];
  return samples;
}

std::vector<float> Pelmora::SpectrumOf(int channel, int bits) const {
  int nb_freq = 1 << (bits - 1);
  int channels = std::max(1, m_audio_target.channels);
  std::vector<float> magnitudes;
  RDFTContext* rdft = av_rdft_init(bits, DFT_R2C);
  // The transform's SIMD code needs av_malloc's alignment.
  auto* data = static_cast<float*>(av_malloc_array(static_cast<size_t>(2 * nb_freq), sizeof(float)));
  if (rdft && data) {
    int start = m_sample_ring_index - 2 * nb_freq * channels;
    TransformChannel(rdft, data, m_sample_ring.get(), start, channels, channel, nb_freq);
    for (int y = 0; y < nb_freq; ++y) magnitudes.push_back(static_cast<float>(std::hypot(data[2 * y], data[2 * y + 1])));
  }
  av_free(data);
  if (rdft) av_rdft_end(rdft);
  return magnitudes;
}

int Pelmora::VisualisationStart(int data_used, int channels) {
  if (m_paused) return m_last_vis_start;
  int delay = m_audio_write_buf_size / (2 * channels);
  int64_t callback_time = m_audio_callback_time;
  if (callback_time) {
    int64_t elapsed = av_gettime_relative() - callback_time;
    delay += static_cast<int>(elapsed * m_audio_target.freq / 1000000);
  }
  delay += 2 * data_used;
  delay = std::max(delay, data_used);
  int start = Wrap(m_sample_ring_index - delay * channels, kSampleRingSize);
  if (m_show_mode == 1) start = FindWaveStart(SampleRing{m_sample_ring.get(), kSampleRingSize}, start, channels);
  m_last_vis_start = start;
  return start;
}

void Pelmora::DrawVisualisation() {
  SDL_Surface* surface = m_window ? SDL_GetWindowSurface(m_window) : nullptr;
  if (!surface) return;
  const auto r = m_display_rect;
  VisualRect rect{r.left, r.top, r.width, r.height};
  int channels = std::max(1, m_audio_target.channels);
  int nb_freq = 1 << (SpectrumBits(rect.h) - 1);
  int start = VisualisationStart(m_show_mode == 1 ? rect.w : 2 * nb_freq, channels);
  SampleRing ring{m_sample_ring.get(), kSampleRingSize};
  if (m_show_mode == 1) {
    DrawWaves(surface, rect, ring, start, channels);
  } else if (m_show_mode == 2 && !m_spectrum->Draw(surface, rect, ring, start, channels, !m_paused)) {
    av_log(nullptr, AV_LOG_ERROR, "Failed to allocate buffers for RDFT, switching to waves display\n");
    m_show_mode = 1;
    return;
  }
  SDL_UpdateWindowSurface(m_window);
}

}  // namespace MediaPlayer
