// SPDX-License-Identifier: GPL-3.0-or-later
// Audio output measured on the samples that leave the mixer (the test observes every device block).
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

// Collects the device's 16-bit samples (tone440.wav plays at the device format: no resampling).
class MixCapture {
public:
    void Attach(Pelmora* engine)
    {
        engine->SetMixObserver([this](const uint8_t* data, int bytes) {
            std::lock_guard lock(m_mutex);
            const auto* s = reinterpret_cast<const int16_t*>(data);
            bool silent = true;
            for (int i = 0; i < bytes / 2; ++i) silent &= s[i] == 0;
            m_blocks++;
            if (silent) return;
            m_samples.insert(m_samples.end(), s, s + bytes / 2);
        });
    }
    std::vector<int16_t> Samples()
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    int Blocks()
    {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }

private:
    std::mutex m_mutex;  // guards the two members below
    std::vector<int16_t> m_samples;
    int m_blocks = 0;
};

int Peak(const std::vector<int16_t>& s)
{
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

class AudioOutputTest : public pelmora_test::EngineTest {
protected:
    // Plays the tone for a while at a volume and returns what the mixer produced.
    std::vector<int16_t> PlayTone(int volume, bool mute, MixCapture* capture)
    {
        EngineHarness h(sdl.window);
        capture->Attach(h.engine.get());
        h.engine->SetVolume(volume);
        h.engine->SetMute(mute);
        EXPECT_TRUE(h.Start(Fixture("tone440.wav")));
        EXPECT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        // Until a quarter second of sound (or, muted, as many device blocks) left the mixer.
        auto enough = [&] { return mute ? capture->Blocks() >= 40 : capture->Samples().size() >= 24000u; };
        for (int i = 0; i < 100 && !enough(); ++i) h.PlayFor(0.1);
        EXPECT_EQ(h.engine->DeviceParams().channels, 2);
        EXPECT_EQ(h.engine->DeviceParams().freq, 48000);
        return capture->Samples();
    }
};

constexpr int kTonePeak = 29490;  // 0.9 of full scale

TEST_F(AudioOutputTest, Volume128LeavesSamplesUnchanged)
{
    MixCapture capture;
    auto samples = PlayTone(128, false, &capture);
    ASSERT_GE(samples.size(), 24000u);
    EXPECT_NEAR(Peak(samples), kTonePeak, 40);
}

TEST_F(AudioOutputTest, Volume64HalvesTheAmplitude)
{
    MixCapture capture;
    auto samples = PlayTone(64, false, &capture);
    ASSERT_GE(samples.size(), 24000u);
    EXPECT_NEAR(Peak(samples), kTonePeak / 2, 40);
}

TEST_F(AudioOutputTest, MuteGivesSilence)
{
    MixCapture capture;
    auto samples = PlayTone(128, true, &capture);
    EXPECT_GT(capture.Blocks(), 10);
    EXPECT_TRUE(samples.empty());
}

// Regression: above 128 SDL's 16-bit mixer wrapped loud samples around instead of clipping them.
TEST_F(AudioOutputTest, Volume256ClipsInsteadOfWrapping)
{
    MixCapture capture;
    auto samples = PlayTone(256, false, &capture);
    ASSERT_GE(samples.size(), 24000u);
    EXPECT_GE(Peak(samples), 32767);
    int largest_jump = 0;
    for (size_t i = 2; i < samples.size(); i += 2)  // left channel
        largest_jump = std::max(largest_jump, std::abs(samples[i] - samples[i - 2]));
    EXPECT_LT(largest_jump, 8000);  // a 440 Hz sine moves at most ~3400 per sample at double volume
}

TEST_F(AudioOutputTest, AudioClockFollowsWallTime)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("audio_only.wav")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.5);
    double t1 = Now(), c1 = h.engine->AudioClock().Value();
    h.PlayFor(2.0);
    double t2 = Now(), c2 = h.engine->AudioClock().Value();
    ASSERT_FALSE(std::isnan(c1));
    ASSERT_FALSE(std::isnan(c2));
    // The dummy device's callbacks come late on a loaded machine; a stuck or doubled clock is far outside.
    EXPECT_NEAR((c2 - c1) / (t2 - t1), 1.0, 0.2);
    EXPECT_EQ(h.engine->MasterSyncType(), 0);
}

TEST_F(AudioOutputTest, WavesRingHoldsTheLastPlayedSamples)
{
    MixCapture capture;  // outlives the engine, whose audio callback writes into it
    EngineHarness h(sdl.window);
    capture.Attach(h.engine.get());
    PelmoraOptions options;
    options.visual_mode = 1;  // no picture: waves, which fill the ring
    ASSERT_TRUE(h.Start(Fixture("tone440.wav"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.6);
    h.engine->TogglePause();  // the device plays silence from now on, the ring stays
    h.PlayFor(0.3);
    auto played = capture.Samples();
    ASSERT_GT(played.size(), 4096u);
    std::vector<int16_t> tail(played.end() - 4096, played.end());
    EXPECT_EQ(h.engine->RecentSamples(4096), tail);
}

TEST_F(AudioOutputTest, SpectrumOfA440HzTonePeaksAt440Hz)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.visual_mode = 2;
    ASSERT_TRUE(h.Start(Fixture("tone440.wav"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.6);
    h.engine->TogglePause();
    h.PlayFor(0.2);
    const int bits = 12;
    auto magnitudes = h.engine->SpectrumOf(0, bits);
    ASSERT_EQ(magnitudes.size(), 2048u);
    size_t peak = std::max_element(magnitudes.begin() + 1, magnitudes.end()) - magnitudes.begin();
    double bin_hz = 48000.0 / (1 << bits);
    EXPECT_NEAR(peak * bin_hz, 440.0, bin_hz);
}

// Regression: paused, the device kept asking for sound and got silence every buffer, waking the
// process for nothing. Now its callback waits until resume, and the clock stands still meanwhile.
TEST_F(AudioOutputTest, PauseHoldsTheDeviceAndTheClockStillUntilResume)
{
    MixCapture capture;  // outlives the engine, whose audio callback writes into it
    EngineHarness h(sdl.window);
    capture.Attach(h.engine.get());
    ASSERT_TRUE(h.Start(Fixture("tone440.wav")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.4);
    h.engine->TogglePause();
    h.PlayFor(0.2);
    double clock = h.engine->AudioClock().Value();
    int blocks = capture.Blocks();
    h.PlayFor(0.5);
    EXPECT_EQ(h.engine->AudioClock().Value(), clock);
    EXPECT_EQ(capture.Blocks(), blocks);
    h.engine->TogglePause();
    h.PlayFor(0.3);
    EXPECT_GT(capture.Blocks(), blocks);
    EXPECT_GT(h.engine->AudioClock().Value(), clock);
}

}  // namespace

namespace {

TEST_F(AudioOutputTest, ChannelsFromTheEnvironmentAndAnUnknownDeviceFallsBack)
{
    setenv("SDL_AUDIO_CHANNELS", "1", 1);
    EngineHarness h(sdl.window);
    h.engine->SetAudioDevice(99);  // no such device: the system default plays
    ASSERT_TRUE(h.Start(Fixture("tone440.wav")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    unsetenv("SDL_AUDIO_CHANNELS");
    EXPECT_EQ(h.engine->DeviceParams().channels, 1);
    h.PlayFor(0.3);
    EXPECT_FALSE(std::isnan(h.engine->AudioClock().Value()));
}

}  // namespace

namespace {

// Regression: the visualisation read 2 x bins x channels samples from "start" on without wrapping,
// past the end of the ring (a heap overflow under the sanitizer build).
TEST_F(AudioOutputTest, SpectrumAcrossTheEndOfTheRing)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.visual_mode = 2;
    ASSERT_TRUE(h.Start(Fixture("tone440_192k.wav"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    ASSERT_EQ(h.engine->DeviceParams().freq, 192000);
    const int bits = 16;  // 131072 samples of stereo
    // Pause just after the ring index wrapped, so the window ending there starts before the end.
    int last = 0;
    for (int i = 0; i < 400; ++i) {
        h.PlayFor(0.005);
        int index = h.engine->SampleRingIndex();
        if (index < last && index > 8192) break;
        if (index >= 8192) last = index;
    }
    h.engine->TogglePause();
    h.PlayFor(0.2);
    ASSERT_LT(h.engine->SampleRingIndex(), 1 << bits);
    auto magnitudes = h.engine->SpectrumOf(0, bits);
    ASSERT_EQ(magnitudes.size(), size_t{1} << (bits - 1));
    size_t peak = std::max_element(magnitudes.begin() + 1, magnitudes.end()) - magnitudes.begin();
    double bin_hz = 192000.0 / (1 << bits);
    EXPECT_NEAR(peak * bin_hz, 440.0, 2 * bin_hz);
}

}  // namespace
