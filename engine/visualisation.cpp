// SPDX-License-Identifier: GPL-3.0-or-later
// Waves and spectrum of the last played samples, drawn through the renderer; measurements for tests.
#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/pelmora_engine.h"
#include "media/audio_visualisation.h"

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
}

namespace MediaPlayer {

namespace {

// A modulo that never goes negative. Example: Wrap(-3, 8) = 5 and Wrap(10, 8) = 2. size must be
// positive.
int Wrap(int index, int size)
{
    index %= size;
    return index < 0 ? index + size : index;
}

// Windowed real DFT of 2 * nb_freq samples of one channel, starting at ring position `start`.
void TransformChannel(RDFTContext* rdft, float* data, const int16_t* ring, int start, int channels, int channel,
                      int nb_freq)
{
    for (int i = 0; i < 2 * nb_freq; ++i) {
        // A parabolic window: weight 0 at i = 0, 1 at i = nb_freq, falling back toward 0 at the
        // end. Interleaved samples are read from the channel's offset in steps of channels.
        double w = static_cast<double>(i - nb_freq) / nb_freq;
        // Every index wraps: the ring is read across its end.
        data[i] = static_cast<float>(ring[Wrap(start + channel + i * channels, PelmoraEngine::kSampleRingSize)] *
                                     (1.0 - w * w));
    }
    av_rdft_calc(rdft, data);
}

}  // namespace

void PelmoraEngine::EndSpectrum()
{
    m_spectrum->Reset();
}

std::vector<int16_t> PelmoraEngine::RecentSamples(int count) const
{
    // The last count ring entries before the write index, oldest first. All channels are included
    // as interleaved. A count of 0 or less gives an empty vector.
    std::vector<int16_t> samples(static_cast<size_t>(std::max(0, count)));
    int start = m_sample_ring_index - count;
    for (int i = 0; i < count; ++i) samples[i] = m_sample_ring[Wrap(start + i, kSampleRingSize)];
    return samples;
}

std::vector<float> PelmoraEngine::SpectrumOf(int channel, int bits) const
{
    // Example: bits 9 gives 256 magnitudes from 512 windowed samples.
    int nb_freq = 1 << (bits - 1);
    int channels = std::max(1, m_audio_target.channels);
    std::vector<float> magnitudes;
    RDFTContext* rdft = av_rdft_init(bits, DFT_R2C);
    // The transform's SIMD code needs av_malloc's alignment.
    auto* data = static_cast<float*>(av_malloc_array(2 * static_cast<size_t>(nb_freq), sizeof(float)));
    if (rdft && data) {
        // Goes back 2 * nb_freq sample frames, so the window ends at the write index. With bits 9
        // and 2 channels that is 1024 entries.
        int start = m_sample_ring_index - 2 * nb_freq * channels;
        TransformChannel(rdft, data, m_sample_ring.get(), start, channels, channel, nb_freq);
        for (int y = 0; y < nb_freq; ++y)
            magnitudes.push_back(static_cast<float>(std::hypot(data[2 * y], data[2 * y + 1])));
    }
    av_free(data);
    if (rdft) av_rdft_end(rdft);
    return magnitudes;
}

int PelmoraEngine::VisualisationStart(int data_used, int channels)
{
    // While paused the last start is kept, so the picture holds still.
    if (m_paused) return m_last_vis_start;
    // Delay in sample frames. Example: 4096 buffered bytes at 2 bytes per sample and 2 channels
    // give 1024; 10 000 µs since the callback at 48000 Hz adds 480; data_used 512 adds 1024, for
    // 2528 frames or 5056 entries back.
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

void PelmoraEngine::ClearVisualisation()
{
    if (SDL_Surface* surface = m_visual_surface.Get())
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

void PelmoraEngine::DrawVisualisation()
{
    if (!m_renderer->Get()) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_renderer->Get(), &w, &h) < 0 || w <= 0 || h <= 0) return;
    SDL_Surface* surface = m_visual_surface.Get();
    // The surface is recreated and blanked whenever the output size changes.
    if (!surface || surface->w != w || surface->h != h) {
        if (!m_visual_surface.CreateRGB(0, w, h, 32)) return;
        surface = m_visual_surface.Get();
        ClearVisualisation();
    }
    // The display rectangle, kept inside the surface.
    const auto r = m_display_rect;
    // Example: left -10 becomes 0, and the width is cut to w - left.
    const int left = std::clamp(r.left, 0, w), top = std::clamp(r.top, 0, h);
    VisualRect rect{left, top, std::clamp(r.width, 0, w - left), std::clamp(r.height, 0, h - top)};
    if (rect.w <= 0 || rect.h <= 0) return;
    int channels = std::max(1, m_audio_target.channels);
    int nb_freq = 1 << (SpectrumBits(rect.h) - 1);
    bool drawn = true;
    {
        // The audio callback writes the ring: it waits while the ring is read.
        SoundDeviceLock device(*this);
        int start = VisualisationStart(m_show_mode == 1 ? rect.w : 2 * nb_freq, channels);
        SampleRing ring{m_sample_ring.get(), kSampleRingSize};
        if (m_show_mode == 1)
            DrawWaves(surface, rect, ring, start, channels);
        else if (m_show_mode == 2)
            drawn = m_spectrum->Draw(surface, rect, ring, start, channels, !m_paused);
    }
    // A failed spectrum switches to waves for later draws.
    if (!drawn) {
        av_log(nullptr, AV_LOG_ERROR, "Failed to allocate buffers for RDFT, switching to waves display\n");
        m_show_mode = 1;
        return;
    }
    m_visual_texture.SetSize(w, h);
    // If upload fails, nothing is presented.
    if (!m_visual_texture.Realloc(*m_renderer, false) ||
        SDL_UpdateTexture(m_visual_texture.Get(), nullptr, surface->pixels, surface->pitch) < 0)
        return;
    m_renderer->SetViewport(nullptr);
    m_renderer->Clear();
    m_renderer->CopyEx(m_visual_texture, nullptr, nullptr, 0, SDL_FLIP_NONE);
    m_renderer->Present();
}

}  // namespace MediaPlayer
