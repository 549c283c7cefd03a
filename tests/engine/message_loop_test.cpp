// SPDX-License-Identifier: GPL-3.0-or-later
// Engine messages through the forwarding callback, as the main window receives them.
#include <atomic>

#include <gtest/gtest.h>

#include "engine/pelmora_engine.h"
#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

class MessageLoopTest : public pelmora_test::EngineTest {};

TEST_F(MessageLoopTest, SuccessfulPlaybackInOrder)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.subtitle_search = false;  // its 106 comes from its own thread, at no fixed place
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    // The first refresh's delay depends on the machine (a sanitizer build starves the timer at start).
    ASSERT_TRUE(h.RunUntilMessage(kMsgRefresh, 10));
    h.PlayFor(0.2);
    h.engine->SeekTo(3000000);
    ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 15));
    std::vector<int> seen;
    for (const auto& m : h.history) seen.push_back(m.what);
    // 0, 103, 102, refreshes, 105 (the seek), refreshes, 100.
    std::vector<int> expected = {kMsgQueueStarted, kMsgInputOpened, kMsgPlaying, kMsgRefresh,
                                 kMsgSeekDone,     kMsgRefresh,     kMsgEnded};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(h.Last(kMsgSeekDone)->arg1, 3);
    EXPECT_EQ(h.Last(kMsgEnded)->arg1, 1);
}

TEST_F(MessageLoopTest, LoopEndsAfterForwardingTheEnd)
{
    PelmoraEngine engine(sdl.window, nullptr);
    std::atomic<int> forwarded{0}, result{1};
    engine.SetInput(Fixture("missing.mp4"));
    ASSERT_TRUE(engine.StartMessageLoop([&](Pelmora* e) {
        EngineMessage m;
        int ret;
        while ((ret = e->Messages().Take(&m, true)) == 1) {
            ++forwarded;
            if (m.what == kMsgEnded) {
                result = 0;
                return 0;
            }
        }
        result = ret;
        return ret;
    }));
    ASSERT_TRUE(engine.Open());
    for (int i = 0; i < 500 && result != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(forwarded.load(), 2);       // 0 and 100: the input never opened
    engine.Messages().Post(kMsgRefresh);  // stays queued, freed with the queue
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(forwarded.load(), 2);
}

TEST_F(MessageLoopTest, AbortedQueueEndsTheLoop)
{
    std::atomic<int> result{1};
    {
        PelmoraEngine engine(sdl.window, nullptr);
        engine.SetInput(Fixture("small.mp4"));
        ASSERT_TRUE(engine.StartMessageLoop([&](Pelmora* e) {
            EngineMessage m;
            int ret;
            while ((ret = e->Messages().Take(&m, true)) == 1) {}
            result = ret;
            return ret;
        }));
        ASSERT_TRUE(engine.Open());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }  // destroyed while playing: no 100, the aborted queue ends the loop
    EXPECT_EQ(result.load(), -1);
}

}  // namespace
