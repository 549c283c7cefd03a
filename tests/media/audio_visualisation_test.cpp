// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "media/audio_visualisation.h"
#include "media/sdl_surface.h"

namespace {

using MediaPlayer::SampleRing;
using MediaPlayer::VisualRect;

uint32_t PixelAt(SDL_Surface* s, int x, int y)
{
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4) & 0xFFFFFF;
}

TEST(AudioVisualisation, SpectrumBitsCoverTwiceTheHeight)
{
    EXPECT_EQ(MediaPlayer::SpectrumBits(1), 1);
    EXPECT_EQ(MediaPlayer::SpectrumBits(240), 9);
    EXPECT_EQ(MediaPlayer::SpectrumBits(256), 9);
    EXPECT_EQ(MediaPlayer::SpectrumBits(257), 10);
}

// Regression: wave columns past the end of the ring read beyond it instead of wrapping.
TEST(AudioVisualisation, WavesWrapAroundTheEndOfTheRing)
{
    std::vector<int16_t> samples(1024, 0);
    samples[5] = 32767;  // read by column 15 when drawing starts 10 before the end
    SampleRing ring{samples.data(), static_cast<int>(samples.size())};
    SDL::SDLSurface surface;
    ASSERT_TRUE(surface.CreateRGB(0, 200, 100, 32));
    MediaPlayer::DrawWaves(surface.Get(), VisualRect{0, 0, 200, 100}, ring, 1014, 1);
    const int centre = 50, amplitude = 100 * 9 / 20;
    EXPECT_EQ(PixelAt(surface.Get(), 15, centre + amplitude - 2), 0xFFFFFFu);  // bar grows downwards
    EXPECT_EQ(PixelAt(surface.Get(), 14, centre + 5), 0u);
    EXPECT_EQ(PixelAt(surface.Get(), 15, centre - 5), 0u);
}

TEST(AudioVisualisation, WavesSeparateChannelsWithBlueLines)
{
    std::vector<int16_t> samples(4096, 0);
    SampleRing ring{samples.data(), static_cast<int>(samples.size())};
    SDL::SDLSurface surface;
    ASSERT_TRUE(surface.CreateRGB(0, 64, 90, 32));
    MediaPlayer::DrawWaves(surface.Get(), VisualRect{0, 0, 64, 90}, ring, 4000, 3);
    EXPECT_EQ(PixelAt(surface.Get(), 10, 30), 0x0000FFu);
    EXPECT_EQ(PixelAt(surface.Get(), 10, 60), 0x0000FFu);
    EXPECT_EQ(PixelAt(surface.Get(), 10, 45), 0u);
}

TEST(AudioVisualisation, WaveStartIsAZeroCrossingAndWraps)
{
    std::vector<int16_t> samples(2048);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(10000 * std::sin(i * 0.1));
    SampleRing ring{samples.data(), static_cast<int>(samples.size())};
    const int start = MediaPlayer::FindWaveStart(ring, 20, 1);  // candidates reach back past index 0
    ASSERT_GE(start, 0);
    ASSERT_LT(start, 2048);
    EXPECT_LT((ring.At(start + 4) ^ ring.At(start + 5)), 0);
    std::vector<int16_t> silence(2048, 0);
    EXPECT_EQ(MediaPlayer::FindWaveStart(SampleRing{silence.data(), 2048}, 77, 2), 77);
}

// Regression: the spectrum row for frequency 0 was drawn one row below its rectangle, and the
// transform input read past the end of the ring.
TEST(AudioVisualisation, SpectrumStaysInsideItsRectangleWithLowFrequenciesAtTheBottom)
{
    const int rate = 48000;
    std::vector<int16_t> samples(8192);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate));
    SampleRing ring{samples.data(), static_cast<int>(samples.size())};
    SDL::SDLSurface surface;
    ASSERT_TRUE(surface.CreateRGB(0, 40, 300, 32));
    SDL_FillRect(surface.Get(), nullptr, SDL_MapRGB(surface.Get()->format, 0, 255, 0));
    const VisualRect rect{5, 10, 20, 256};
    MediaPlayer::SpectrumDisplay spectrum;
    ASSERT_TRUE(spectrum.Draw(surface.Get(), rect, ring, 8000, 1, true));  // reads across the ring's end
    EXPECT_EQ(spectrum.Column(), 1);
    EXPECT_EQ(PixelAt(surface.Get(), 5, rect.y + rect.h), 0x00FF00u);  // row below untouched
    EXPECT_EQ(PixelAt(surface.Get(), 5, rect.y - 1), 0x00FF00u);
    // 440 Hz at 48 kHz with 512-point transforms lies near bin 4.7: brightest rows at the bottom.
    int brightestRow = -1, brightest = -1;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const int red = PixelAt(surface.Get(), 5, y) >> 16;
        if (red > brightest) brightest = red, brightestRow = y;
    }
    const int bin = rect.y + rect.h - 1 - brightestRow;
    EXPECT_GE(bin, 4);
    EXPECT_LE(bin, 5);
    EXPECT_GT(brightest, 100);
    // Without advancing the column stays.
    ASSERT_TRUE(spectrum.Draw(surface.Get(), rect, ring, 100, 1, false));
    EXPECT_EQ(spectrum.Column(), 1);
}

}  // namespace
