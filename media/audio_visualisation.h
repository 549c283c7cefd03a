// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct SDL_Surface;
struct RDFTContext;

namespace MediaPlayer {

// Rectangle of the window surface the visualisation paints.
struct VisualRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Read-only view of the ring of recent interleaved 16-bit samples; every index wraps.
struct SampleRing {
    const int16_t* samples = nullptr;
    int size = 0;
    int16_t At(int64_t index) const
    {
        const int64_t i = index % size;
        return samples[i < 0 ? i + size : i];
    }
};

// Of the candidates going back from `start` in steps of `channels`, the one whose neighbourhood
// holds a zero crossing with the steepest fall; `start` when none qualifies.
int FindWaveStart(const SampleRing& ring, int start, int channels);

// One bar per column and channel around each channel's centre line, blue lines between channels.
void DrawWaves(SDL_Surface* surface, const VisualRect& rect, const SampleRing& ring, int start, int channels);

// Smallest b >= 1 with 2^b >= 2 * height.
int SpectrumBits(int height);

// Scrolling spectrum: one column per drawing, low frequencies at the bottom. Owns the transform.
class SpectrumDisplay {
public:
    SpectrumDisplay() = default;
    SpectrumDisplay(const SpectrumDisplay&) = delete;
    SpectrumDisplay& operator=(const SpectrumDisplay&) = delete;
    virtual ~SpectrumDisplay();

    // False when the transform or its buffer cannot be allocated (the caller falls back to waves).
    bool Draw(SDL_Surface* surface, const VisualRect& rect, const SampleRing& ring, int start, int channels,
              bool advance);
    void Reset();
    int Column() const { return m_column; }

private:
    RDFTContext* m_rdft = nullptr;
    int m_bits = 0;
    float* m_data = nullptr;  // two channels of 2^bits samples
    int m_column = 0;
};

}  // namespace MediaPlayer
