// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/audio_visualisation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <SDL_surface.h>
extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace MediaPlayer {

namespace {

// Empty or negative sizes are skipped, so callers may pass a zero-length bar.
void Fill(SDL_Surface* s, int x, int y, int w, int h, Uint32 colour)
{
    if (w <= 0 || h <= 0) return;
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, colour);
}

}  // namespace

// Up to 1000 samples back from start are tried, one candidate per frame of `channels` samples.
int FindWaveStart(const SampleRing& ring, int start, int channels)
{
    if (channels <= 0 || ring.size <= 0) return start;
    // Starting at INT_MIN lets the first qualifying candidate win; the strict comparison keeps the
    // one nearest `start` on ties.
    int best = INT_MIN;
    int chosen = start;
    for (int i = 0; i < 1000; i += channels) {
        const int64_t idx = static_cast<int64_t>(start) - i;
        const int a = ring.At(idx), b = ring.At(idx + 4 * channels), c = ring.At(idx + 5 * channels),
                  d = ring.At(idx + 9 * channels);
        const int score = a - d;
        // b ^ c is negative only when the samples 4 and 5 frames on have opposite signs, a zero
        // crossing; a - d is how far the wave falls over 9 frames.
        if (best < score && (b ^ c) < 0) {
            best = score;
            // Indexes before the ring start wrap, e.g. idx -3 in a ring of 1000 becomes 997.
            chosen = static_cast<int>(((idx % ring.size) + ring.size) % ring.size);
        }
    }
    return chosen;
}

void DrawWaves(SDL_Surface* surface, const VisualRect& rect, const SampleRing& ring, int start, int channels)
{
    if (!surface || channels <= 0 || ring.size <= 0) return;
    Fill(surface, rect.x, rect.y, rect.w, rect.h, SDL_MapRGB(surface->format, 0, 0, 0));
    const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
    // Each channel gets an equal band; an amplitude of 9/20 keeps a full-scale bar inside its
    // half. Example: band 100, amplitude 45, sample 16384 gives 16384*45>>15 = 22 pixels.
    const int h = rect.h / channels;
    const int amplitude = h * 9 / 20;
    for (int k = 0; k < channels; ++k) {
        const int centre = rect.y + k * h + h / 2;
        for (int x = 0; x < rect.w; ++x) {
            const int y =
                (ring.At(static_cast<int64_t>(start) + k + static_cast<int64_t>(x) * channels) * amplitude) >> 15;
            // Negative values are drawn upward from centre+y to the centre line, positive ones
            // downward from it.
            if (y < 0)
                Fill(surface, rect.x + x, centre + y, 1, -y, white);
            else
                Fill(surface, rect.x + x, centre, 1, y, white);
        }
    }
    const Uint32 blue = SDL_MapRGB(surface->format, 0, 0, 255);
    for (int k = 1; k < channels; ++k) Fill(surface, rect.x, rect.y + k * h, rect.w, 1, blue);
}

int SpectrumBits(int height)
{
    // Example: height 100 needs 2^8 = 256 >= 200, so 8 bits and 128 frequency rows, one for every
    // pixel row.
    int bits = 1;
    while ((1 << bits) < 2 * height) ++bits;
    return bits;
}

SpectrumDisplay::~SpectrumDisplay()
{
    Reset();
}

void SpectrumDisplay::Reset()
{
    if (m_rdft) av_rdft_end(m_rdft);
    m_rdft = nullptr;
    av_freep(&m_data);
    m_bits = 0;
}

bool SpectrumDisplay::Draw(SDL_Surface* surface, const VisualRect& rect, const SampleRing& ring, int start,
                           int channels, bool advance)
{
    // Nothing to draw is not a failure, so true keeps the spectrum mode.
    if (!surface || channels <= 0 || ring.size <= 0 || rect.w <= 0 || rect.h <= 0) return true;
    const int bits = SpectrumBits(rect.h);
    const int freqs = 1 << (bits - 1);
    // The transform is rebuilt only when the height needs a different size.
    if (bits != m_bits) {
        Reset();
        m_bits = bits;
        m_rdft = av_rdft_init(bits, DFT_R2C);
        // freqs*16 bytes are 4*freqs floats: two channels of 2*freqs samples.
        m_data = static_cast<float*>(av_malloc_array(freqs, 16));
    }
    if (!m_rdft || !m_data) {
        av_log(nullptr, AV_LOG_ERROR, "Failed to allocate buffers for RDFT, switching to waves display\n");
        Reset();
        return false;
    }
    const int used = std::min(channels, 2);
    float* data[2] = {m_data, m_data + 2 * freqs};
    for (int ch = 0; ch < used; ++ch) {
        for (int i = 0; i < 2 * freqs; ++i) {
            // w runs from -1 to just below 1, so 1 - w² tapers both ends of the window toward
            // zero.
            const double w = static_cast<double>(i - freqs) / freqs;
            data[ch][i] = static_cast<float>(
                ring.At(static_cast<int64_t>(start) + ch + static_cast<int64_t>(i) * channels) * (1.0 - w * w));
        }
        // The transform runs in place; bin y's real and imaginary parts then sit at 2y and 2y+1.
        av_rdft_calc(m_rdft, data[ch]);
    }
    // A rectangle narrower than last time restarts the column at the left edge.
    if (m_column >= rect.w) m_column = 0;
    // Each level is sqrt(|X| / sqrt(freqs)), capped at 255; red is channel 0, green channel 1,
    // blue their mean, so mono shows grey.
    const double norm = 1.0 / std::sqrt(static_cast<double>(freqs));
    for (int y = 0; y < rect.h; ++y) {
        auto level = [&](const float* d) {
            return std::min(static_cast<int>(std::sqrt(norm * std::hypot(d[2 * y], d[2 * y + 1]))), 255);
        };
        const int a = level(data[0]);
        const int b = used == 2 ? level(data[1]) : a;
        // Row 0 of the transform belongs on the rectangle's last row.
        Fill(
            surface, rect.x + m_column, rect.y + rect.h - 1 - y, 1, 1,
            SDL_MapRGB(surface->format, static_cast<Uint8>(a), static_cast<Uint8>(b), static_cast<Uint8>((a + b) / 2)));
    }
    // Without advance the same column is painted again on the next call.
    if (advance && ++m_column >= rect.w) m_column = 0;
    return true;
}

}  // namespace MediaPlayer
