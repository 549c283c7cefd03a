// SPDX-License-Identifier: GPL-3.0-or-later
// Seek-target arithmetic of one input.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/demuxer.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::Fixture;

TEST(DemuxerTest, TargetsOfATimedInput)
{
    // Each test builds its Demuxer with the backward seek flag and -1.
    Demuxer d(AVSEEK_FLAG_BACKWARD, -1);
    ASSERT_EQ(d.OpenInput(Fixture("small.mp4"), nullptr, nullptr), 0);
    ASSERT_EQ(d.FindStreamInfo(nullptr) >= 0, true);
    EXPECT_EQ(d.SeekByBytes(), 0);
    // A timed input that does not seek by bytes keeps the absolute target in µs as given.
    EXPECT_EQ(d.AbsoluteTarget(2000000), 2000000);
    // The two values in seconds are summed and turned into µs: 1.5 + 1.0 = 2.5 s gives 2500000.
    EXPECT_EQ(d.RelativeTarget(1.5, 1.0), 2500000);
    // -5 + 1 = -4 s is held at 0.
    EXPECT_EQ(d.RelativeTarget(-5.0, 1.0), 0);  // not before the start
    d.RequestSeek(2000000);
    // A time seek sets no byte flag in the seek flags.
    EXPECT_EQ(d.SeekFlags() & AVSEEK_FLAG_BYTE, 0);
    EXPECT_FALSE(d.IsRealtime());
}

TEST(DemuxerTest, MpegTsSeeksByBytes)
{
    Demuxer d(AVSEEK_FLAG_BACKWARD, -1);
    ASSERT_EQ(d.OpenInput(Fixture("small.ts"), nullptr, nullptr), 0);
    ASSERT_GE(d.FindStreamInfo(nullptr), 0);
    EXPECT_EQ(d.SeekByBytes(), 1);
    d.RequestSeek(1000);
    EXPECT_TRUE(d.SeekFlags() & AVSEEK_FLAG_BYTE);
    int64_t size = avio_size(d.Context()->pb);
    // In byte mode, half the duration maps to half the file size within 2 bytes: for example, a
    // 1,000,000-byte file at duration/2 gives about 500,000.
    EXPECT_NEAR(static_cast<double>(d.AbsoluteTarget(d.Context()->duration / 2)), size / 2.0, 2.0);
}

// Regression: HLS carries the discontinuity flag but cannot seek by bytes, so every seek failed.
TEST(DemuxerTest, HlsSeeksByTime)
{
    Demuxer d(AVSEEK_FLAG_BACKWARD, -1);
    ASSERT_EQ(d.OpenInput(Fixture("hls/index.m3u8"), nullptr, nullptr), 0);
    ASSERT_GE(d.FindStreamInfo(nullptr), 0);
    EXPECT_EQ(d.SeekByBytes(), 0);
    // The HLS input counts as realtime but seeks by time, and SeekInput on the time target
    // succeeds.
    EXPECT_TRUE(d.IsRealtime());
    d.RequestSeek(d.AbsoluteTarget(2000000));
    EXPECT_GE(d.SeekInput(-1), 0);
}

// Regression: a missing duration divided by zero in the absolute target.
TEST(DemuxerTest, NoDurationGivesNoTarget)
{
    Demuxer d(AVSEEK_FLAG_BACKWARD, -1);
    ASSERT_EQ(d.OpenInput(Fixture("raw.h264"), nullptr, nullptr), 0);
    // A duration of zero here, and AV_NOPTS_VALUE below, must both give AV_NOPTS_VALUE for either
    // target and not divide by it.
    d.Context()->duration = 0;
    EXPECT_EQ(d.AbsoluteTarget(0), AV_NOPTS_VALUE);
    EXPECT_EQ(d.RelativeTarget(10, 0), AV_NOPTS_VALUE);
    d.Context()->duration = AV_NOPTS_VALUE;
    EXPECT_EQ(d.AbsoluteTarget(1000000), AV_NOPTS_VALUE);
}

TEST(DemuxerTest, AbortMakesOpenReturnAtOnce)
{
    Demuxer d(AVSEEK_FLAG_BACKWARD, -1);
    // With abort set before opening, OpenInput fails and the demuxer does not count as opened.
    d.SetAbort(true);
    EXPECT_LT(d.OpenInput(Fixture("small.mp4"), nullptr, nullptr), 0);
    EXPECT_FALSE(d.Opened());
}
