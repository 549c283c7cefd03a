// SPDX-License-Identifier: GPL-3.0-or-later
// The refresh timer asks for refreshes only while something can fall due.
#include <gtest/gtest.h>

#include "engine/pelmora.h"
#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

class RefreshTimerTest : public pelmora_test::EngineTest {
protected:
    // Refresh requests that arrive in `seconds` (answered, as the window does).
    static int RequestsIn(EngineHarness& h, double seconds)
    {
        int requests = 0;
        h.RunUntil(
            [&](const pelmora_test::ReceivedMessage& m) {
                if (m.what == kMsgRefresh) ++requests;
                return false;
            },
            seconds);
        return requests;
    }
};

// Regression: a paused player was asked to refresh every 10 ms, for nothing. Resume, a redraw and
// the close must still wake the sleeping timer.
TEST_F(RefreshTimerTest, PausedTheTimerSleepsUntilARedrawOrResume)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->Stats().shown >= 2; }, 10));
    h.engine->TogglePause();
    h.PlayFor(0.2);  // a request already on its way
    EXPECT_EQ(RequestsIn(h, 1.0), 0);
    h.engine->RequestRedraw();
    EXPECT_TRUE(h.RunUntilMessage(kMsgRefresh, 5));
    EXPECT_EQ(RequestsIn(h, 0.5), 0);
    h.engine->TogglePause();
    const int shown = h.engine->Stats().shown;
    EXPECT_TRUE(
        h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->Stats().shown >= shown + 5; }, 10));
}

// Regression: sound alone was refreshed every 10 ms; only the position the window shows needs a tick.
TEST_F(RefreshTimerTest, SoundAloneTicksOnlyForThePosition)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("tone440.wav")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.3);
    const int requests = RequestsIn(h, 1.0);
    EXPECT_GE(requests, 1);
    EXPECT_LE(requests, 6);
}

}  // namespace
