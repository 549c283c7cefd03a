// SPDX-License-Identifier: GPL-3.0-or-later
// The commands driven against a playing engine; every effect is read back from the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "app/commands/pelmora_command_engine.h"
#include "tests/app/command_fakes.h"
#include "tests/engine/engine_harness.h"
#include "tests/support/test_support.h"

namespace {

using namespace CommandId;
using MediaPlayer::kMsgPlaying;
using MediaPlayer::kMsgSeekDone;

// The fixture plays multi.mkv through a real engine. The handlers reach that engine through
// adapter, while the fake target supplies settings and collects OSD text and calls.
class CommandsOnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The harness draws into the window of sdl, which is declared first and so is built before
        // it. handlers is declared after target, which it needs at construction.
        harness = std::make_unique<pelmora_test::EngineHarness>(sdl.window);
        adapter.Attach(harness->engine.get());
        target.engine = &adapter;
        target.currentPath = QString::fromStdString(pelmora_test::Fixture("multi.mkv"));
        // The mixed buffer is read as 16-bit samples, so length / 2 values. Only the largest
        // absolute value is kept, in an atomic, since the observer may run off the test's thread.
        harness->engine->SetMixObserver([this](const uint8_t* data, int length) {
            const auto* samples = reinterpret_cast<const int16_t*>(data);
            int peak = 0;
            for (int i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
            m_peak = std::max(m_peak.load(), peak);
        });
        ASSERT_TRUE(harness->Start(pelmora_test::Fixture("multi.mkv")));
        ASSERT_TRUE(harness->RunUntilMessage(kMsgPlaying, 10));
    }

    // Destroys the engine before the members it draws into go away.
    void TearDown() override { harness.reset(); }

    // Runs the command and waits for the seek it starts; returns the target in whole seconds.
    int SeekBy(int id)
    {
        handlers.Execute(id);
        // Gives -1 when no seek completes in time; otherwise it returns arg1 of the newest
        // seek-done message.
        if (!harness->RunUntilMessage(kMsgSeekDone, 10)) return -1;
        return harness->Last(kMsgSeekDone)->arg1;
    }

    // Loudest sample the device got while playing for a while.
    int PeakOver(double seconds)
    {
        harness->PlayFor(0.2);  // what was mixed before the change
        m_peak = 0;
        harness->PlayFor(seconds);
        return m_peak;
    }

    // Returns the position in adapter.Tracks() of the first track with this media type whose name
    // contains the text, or -1. kTrackBase plus that position is the command that selects the
    // track.
    int PositionOf(int mediaType, const std::string& language)
    {
        const auto tracks = adapter.Tracks();
        for (int i = 0; i < static_cast<int>(tracks.size()); ++i) {
            if (tracks[i].mediaType == mediaType && tracks[i].name.find(language) != std::string::npos) return i;
        }
        return -1;
    }

    pelmora_test::SdlSession sdl;
    std::unique_ptr<pelmora_test::EngineHarness> harness;
    CPelmoraCommandEngine adapter;
    FakeCommandTarget target;
    CCommandHandlers handlers{target};
    std::atomic<int> m_peak{0};
};

TEST_F(CommandsOnEngine, PauseSeekAndChapters)
{
    MediaPlayer::Pelmora& engine = *harness->engine;
    handlers.Execute(kPlayPause);
    EXPECT_TRUE(engine.State() & MediaPlayer::kStatePausedByUser);
    handlers.Execute(kPlayPause);
    EXPECT_FALSE(engine.State() & MediaPlayer::kStatePausedByUser);

    // Jumps use SeekIncrVal in seconds. The tolerances allow for the whole-second target and for
    // the time played between readings.
    target.settings.SeekIncrVal = 3;
    harness->PlayFor(0.3);
    const double before = engine.Position();
    const int forward = SeekBy(kJumpForward);
    EXPECT_NEAR(forward, before + 3, 1.0);
    harness->PlayFor(0.3);
    EXPECT_GE(engine.Position(), before + 2);
    const int backward = SeekBy(kJumpBackward);
    EXPECT_NEAR(backward, forward - 3, 1.5);

    // Chapters start at 0, 2 and 4 s.
    EXPECT_EQ(adapter.Chapters().size(), 3u);
    // kChapterBase counts from 0, so +1 is the second chapter, at 2 s.
    EXPECT_EQ(SeekBy(kChapterBase + 1), 2);
    harness->PlayFor(0.3);
    EXPECT_GE(engine.Position(), 1.5);
    // From about 2.3 s, Previous goes to 0 rather than back to the start of the chapter that is
    // playing.
    EXPECT_EQ(SeekBy(kPreviousChapter), 0);
    harness->PlayFor(0.3);
    EXPECT_EQ(SeekBy(kNextChapter), 2);
    // The chapter has a title, so the OSD shows its name instead of a time.
    EXPECT_EQ(target.osd.back(), QStringLiteral("Chapter: Two"));
    EXPECT_EQ(SeekBy(kChapterBase + 2), 4);
    harness->PlayFor(0.3);
    EXPECT_GE(engine.Position(), 3.5);
}

TEST_F(CommandsOnEngine, TracksAndView)
{
    MediaPlayer::Pelmora& engine = *harness->engine;
    // Here media type 1 holds the audio tracks and type 3 the subtitles; the same numbers index
    // CurrentTrack.
    const int german = PositionOf(1, "[German]");
    ASSERT_GE(german, 0) << "no German audio track";
    handlers.Execute(kTrackBase + german);
    EXPECT_EQ(engine.CurrentTrack(1), german);

    handlers.Execute(kDisableSubtitle);
    EXPECT_EQ(engine.CurrentTrack(3), -1);
    const int subtitle = PositionOf(3, "[English]");
    ASSERT_GE(subtitle, 0);
    handlers.Execute(kTrackBase + subtitle);
    EXPECT_EQ(engine.CurrentTrack(3), subtitle);
    handlers.Execute(kDisableSubtitle);
    EXPECT_EQ(engine.CurrentTrack(3), -1);

    // kAspectFirst is mode 0, so +3 is mode 3; kAspectLast is mode 7.
    handlers.Execute(kAspectFirst + 3);
    EXPECT_EQ(engine.Options().aspect_mode, 3);
    handlers.Execute(kAspectLast);
    EXPECT_EQ(engine.Options().aspect_mode, 7);
    handlers.Execute(kFlipFirst + 9);
    EXPECT_EQ(engine.Options().flip, 9);
    harness->PlayFor(0.2);
    // A turned picture drawn at zoom 2.0 crashes inside SDL's software renderer; each is drawn alone.
    handlers.Execute(kFlipFirst);
    // kZoomFirst + 4 is zoom 2.0. kFlipFirst has just set the flip back to 0.
    handlers.Execute(kZoomFirst + 4);
    EXPECT_FLOAT_EQ(engine.Options().zoom, 2.0f);
    handlers.Execute(kScaleQualityFirst);
    EXPECT_EQ(engine.Options().scale_quality, 0);
    handlers.Execute(kSubtitleUp);
    EXPECT_EQ(engine.Options().subtitle_offset, 1);
    harness->PlayFor(0.2);  // the refresh draws with the new geometry
    EXPECT_TRUE(engine.Usable());
}

TEST_F(CommandsOnEngine, VolumeUpTo256AndMute)
{
    target.settings.nVolume = 128;
    handlers.Execute(kVolumeUp);  // the engine's volume comes from the command from here on
    handlers.Execute(kVolumeDown);
    // One step up and one down must land back on 128, the 100 % level, so the baseline peak is
    // measured at the normal volume.
    ASSERT_EQ(target.settings.nVolume, 128);
    const int normal = PeakOver(0.4);
    ASSERT_GT(normal, 0);
    // Twenty steps from 128 pass the top, and the volume stops at 256.
    for (int i = 0; i < 20; ++i) handlers.Execute(kVolumeUp);
    EXPECT_EQ(target.settings.nVolume, 256);
    EXPECT_EQ(harness->engine->Volume(), 256);
    const int loud = PeakOver(0.4);
    // Doubling the volume should double the loudest sample, within 12.5 %.
    EXPECT_NEAR(static_cast<double>(loud) / normal, 2.0, 0.25);

    handlers.Execute(kMute);
    EXPECT_TRUE(harness->engine->Muted());
    // While muted, the device must get only zero samples.
    EXPECT_EQ(PeakOver(0.4), 0);
    handlers.Execute(kMute);
    EXPECT_GT(PeakOver(0.4), 0);
}

TEST_F(CommandsOnEngine, SpeedStepFrameAndStop)
{
    MediaPlayer::Pelmora& engine = *harness->engine;
    handlers.Execute(kSpeedUp);
    handlers.Execute(kSpeedUp);
    // Each step near 1.0 is 0.05, so two steps give 1.1.
    EXPECT_FLOAT_EQ(handlers.Speed(), 1.1f);
    handlers.Execute(kSpeedDown);
    handlers.Execute(kSpeedNormal);
    EXPECT_FLOAT_EQ(handlers.Speed(), 1.0f);
    // kSpeedFirst + 3 sets 2.0 both in the handlers and in the engine.
    handlers.Execute(kSpeedFirst + 3);
    EXPECT_FLOAT_EQ(handlers.Speed(), 2.0f);
    EXPECT_FLOAT_EQ(engine.Speed(), 2.0f);
    harness->PlayFor(0.3);  // the filter graphs are rebuilt for the new speed and playback goes on
    EXPECT_TRUE(engine.Usable());

    handlers.Execute(kStepFrame);
    harness->PlayFor(0.3);  // the stepped picture is shown, then the engine pauses again
    EXPECT_TRUE(engine.Paused());
    handlers.Execute(kStop);
    // Stop does not talk to the engine; it asks the target to close the media, not as an ended
    // playback.
    EXPECT_EQ(target.calls.back(), "CloseMedia(false)");
}

}  // namespace
