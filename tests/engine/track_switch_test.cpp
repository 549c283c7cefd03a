// SPDX-License-Identifier: GPL-3.0-or-later
// Switching tracks while playing: the mixer's output follows the new audio track.
#include <cmath>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

class TrackSwitchTest : public ::testing::Test {
protected:
    pelmora_test::SdlSession sdl;
};

// Frequency of the first channel over the last `seconds` of captured S16 samples, by zero crossings.
double Frequency(const std::vector<int16_t>& mono, int rate, double seconds)
{
    const size_t n = static_cast<size_t>(rate * seconds);
    if (mono.size() < n) return 0;
    int crossings = 0;
    for (size_t i = mono.size() - n + 1; i < mono.size(); ++i) crossings += (mono[i - 1] < 0) != (mono[i] < 0);
    return crossings / 2.0 / seconds;
}

TEST_F(TrackSwitchTest, SwitchingTheAudioTrackChangesWhatTheMixerPlays)
{
    // Declared before the engine: the audio callback uses them until the engine is gone.
    // guards mono, filled by the audio callback
    std::mutex mutex;
    std::vector<int16_t> mono;
    EngineHarness h(sdl.window);
    Pelmora* engine = h.engine.get();  // h.engine is already null while the engine closes
    h.engine->SetMixObserver([&mutex, &mono, engine](const uint8_t* data, int bytes) {
        const int channels = engine->DeviceParams().channels;
        if (channels <= 0) return;
        const auto* samples = reinterpret_cast<const int16_t*>(data);
        std::lock_guard lock(mutex);
        for (int i = 0; i + channels <= bytes / 2; i += channels) mono.push_back(samples[i]);
    });
    ASSERT_TRUE(h.Start(Fixture("multi.mkv")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(1.0);
    const int rate = h.engine->DeviceParams().freq;
    double before;
    {
        std::lock_guard lock(mutex);
        before = Frequency(mono, rate, 0.3);
    }
    EXPECT_NEAR(before, 440, 20) << "samples " << mono.size() << " rate " << rate << " channels "
                                 << h.engine->DeviceParams().channels;

    int german = -1;
    const auto tracks = h.engine->Tracks().Snapshot();
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].media_type == kTrackAudio && tracks[i].language == "ger") german = static_cast<int>(i);
    ASSERT_GE(german, 0);
    EXPECT_FALSE(h.engine->SwitchTrack(kTrackAudio, h.engine->CurrentTrack(kTrackAudio))) << "already current";
    ASSERT_TRUE(h.engine->SwitchTrack(kTrackAudio, german));
    h.PlayFor(1.2);
    std::lock_guard lock(mutex);
    EXPECT_NEAR(Frequency(mono, rate, 0.3), 880, 30);
}

}  // namespace
