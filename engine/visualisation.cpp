// Waves and spectrum of the last played samples, drawn on the window surface.
#include <cmath>

#include <SDL.h>

#include "engine/pelmora.h"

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

void Pelmora::EndSpectrum() {
  if (m_rdft) av_rdft_end(m_rdft);
  m_rdft = nullptr;
  av_freep(&m_rdft_data);
  m_rdft_bits = 0;
}

std::vector<int16_t> Pelmora::RecentSamples(int count) const {
  std::vector<int16_t> samples(static_cast<size_t>(std::max(0, count)));
  int start = m_sample_ring_index - count;
  for (int i = 0; i < count; ++i) samples[i] = m_sample_ring[Wrap(start + i, kSampleRingSize)];
  return samples;
}

std::vector<float> Pelmora::SpectrumOf(int channel, int bits) const {
  int nb_freq = 1 << (bits - 1);
  int channels = std::max(1, m_audio_target.channels);
  RDFTContext* rdft = av_rdft_init(bits, DFT_R2C);
  std::vector<float> data(static_cast<size_t>(2 * nb_freq));
  std::vector<float> magnitudes;
  if (!rdft) return magnitudes;
  int start = m_sample_ring_index - 2 * nb_freq * channels;
  TransformChannel(rdft, data.data(), m_sample_ring.get(), start, channels, channel, nb_freq);
  av_rdft_end(rdft);
  for (int y = 0; y < nb_freq; ++y)
    magnitudes.push_back(static_cast<float>(std::hypot(data[2 * y], data[2 * y + 1])));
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
  if (m_show_mode == 1) {
    const int16_t* s = m_sample_ring.get();
    int best = start, best_score = -32768 * 2 - 1;
    for (int i = 0; i < 1000; i += channels) {
      int idx = Wrap(start - i, kSampleRingSize);
      int a = s[idx], b = s[Wrap(idx + 4 * channels, kSampleRingSize)];
      int c = s[Wrap(idx + 5 * channels, kSampleRingSize)], d = s[Wrap(idx + 9 * channels, kSampleRingSize)];
      int score = a - d;
      if (b * c < 0 && score > best_score) {
        best = idx;
        best_score = score;
      }
    }
    start = best;
  }
  m_last_vis_start = start;
  return start;
}

void Pelmora::DrawVisualisation() {
  SDL_Surface* surface = m_window ? SDL_GetWindowSurface(m_window) : nullptr;
  if (!surface) return;
  const auto rect = m_display_rect;
  int channels = std::max(1, m_audio_target.channels);
  int bits = 1;
  while ((1 << bits) < 2 * rect.height) ++bits;
  int nb_freq = 1 << (bits - 1);
  int data_used = m_show_mode == 1 ? rect.width : 2 * nb_freq;
  int start = VisualisationStart(data_used, channels);
  const int16_t* s = m_sample_ring.get();

  if (m_show_mode == 1) {
    SDL_Rect whole{rect.left, rect.top, rect.width, rect.height};
    SDL_FillRect(surface, &whole, SDL_MapRGB(surface->format, 0, 0, 0));
    Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
    int h = rect.height / channels;
    int amplitude = h * 9 / 20;
    for (int ch = 0; ch < channels; ++ch) {
      int centre = rect.top + ch * h + h / 2;
      for (int x = 0; x < rect.width; ++x) {
        int y = (s[Wrap(start + ch + x * channels, kSampleRingSize)] * amplitude) >> 15;
        SDL_Rect bar{rect.left + x, y >= 0 ? centre : centre + y, 1, std::abs(y)};
        SDL_FillRect(surface, &bar, white);
      }
    }
    Uint32 blue = SDL_MapRGB(surface->format, 0, 0, 255);
    for (int ch = 1; ch < channels; ++ch) {
      SDL_Rect line{rect.left, rect.top + ch * h, rect.width, 1};
      SDL_FillRect(surface, &line, blue);
    }
  } else if (m_show_mode == 2) {
    int used = std::min(channels, 2);
    if (bits != m_rdft_bits) {
      EndSpectrum();
      m_rdft = av_rdft_init(bits, DFT_R2C);
      m_rdft_bits = bits;
      m_rdft_data = static_cast<float*>(av_malloc_array(static_cast<size_t>(nb_freq), 4 * sizeof(float)));
    }
    if (!m_rdft || !m_rdft_data) {
      av_log(nullptr, AV_LOG_ERROR, "Failed to allocate buffers for RDFT, switching to waves display\n");
      m_show_mode = 1;
      return;
    }
    float* data[2] = {m_rdft_data, m_rdft_data + 2 * nb_freq};
    for (int ch = 0; ch < used; ++ch) TransformChannel(m_rdft, data[ch], s, start, channels, ch, nb_freq);
    double w = 1.0 / std::sqrt(static_cast<double>(nb_freq));
    for (int y = 0; y < rect.height && y < nb_freq; ++y) {
      int a = static_cast<int>(std::sqrt(w * std::hypot(data[0][2 * y], data[0][2 * y + 1])));
      int b = used == 2 ? static_cast<int>(std::sqrt(w * std::hypot(data[1][2 * y], data[1][2 * y + 1]))) : a;
      a = std::min(a, 255);
      b = std::min(b, 255);
      // Row 0 is the bottom row of the rectangle, inside it.
      SDL_Rect pixel{rect.left + m_spectrum_column, rect.top + rect.height - 1 - y, 1, 1};
      SDL_FillRect(surface, &pixel, SDL_MapRGB(surface->format, static_cast<Uint8>(a), static_cast<Uint8>(b),
                                               static_cast<Uint8>((a + b) / 2)));
    }
    if (!m_paused && ++m_spectrum_column >= rect.width) m_spectrum_column = 0;
  }
  SDL_UpdateWindowSurface(m_window);
}

}  // namespace MediaPlayer
