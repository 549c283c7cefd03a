// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "engine/av_clock.h"

using namespace MediaPlayer;

// Set records serial 1 against the bound counter; once the counter moves on to 2, Value returns
// NaN instead of the time set before.
TEST(AVClockTest, StaleSerialReadsNaN)
{
    std::atomic<int> queue_serial{1};
    AVClock clock;
    clock.Bind(&queue_serial);
    clock.Set(5.0, 1);
    EXPECT_NEAR(clock.Value(), 5.0, 0.01);
    queue_serial = 2;
    EXPECT_TRUE(std::isnan(clock.Value()));
}

TEST(AVClockTest, PausedClockStandsStill)
{
    AVClock clock;
    // Unbound here (nullptr) and with serial 0, the clock is still expected to read back the time
    // it was set to.
    clock.Bind(nullptr);
    clock.Set(7.0, 0);
    clock.SetPaused(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Exact equality, not a tolerance: 50 ms of sleep while paused must add nothing at all.
    EXPECT_EQ(clock.Value(), 7.0);
}

TEST(AVClockTest, SpeedScalesTheAdvance)
{
    AVClock clock;
    clock.Bind(nullptr);
    double t0 = Now();
    clock.SetAt(100.0, 0, t0);
    clock.SetClockSpeed(1.01);
    // Setting again at the same t0 after the speed change makes the 1.01 rate count from t0.
    clock.SetAt(100.0, 0, t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Elapsed is measured after the sleep, so any oversleep is in the expected value: 0.2 s gives
    // about 100 + 0.202.
    double elapsed = Now() - t0;
    EXPECT_NEAR(clock.Value(), 100.0 + 1.01 * elapsed, 0.002);
}

TEST(AVClockTest, SyncToFollowsOnlyAValidFarClock)
{
    AVClock a, b;
    a.Bind(nullptr);
    b.Bind(nullptr);
    a.Set(1.0, 0);
    b.Set(NAN, 0);
    // A NaN clock gives nothing to follow, so a keeps 1.0.
    a.SyncTo(b);
    EXPECT_NEAR(a.Value(), 1.0, 0.01);
    b.Set(5.0, 0);
    a.SyncTo(b);  // within 10 s: unchanged
    EXPECT_NEAR(a.Value(), 1.0, 0.01);
    b.Set(50.0, 0);
    // 50 and 1 differ by 49 s, past the 10 s limit, so a takes b's value.
    a.SyncTo(b);
    EXPECT_NEAR(a.Value(), 50.0, 0.01);
}
