// SPDX-License-Identifier: GPL-3.0-or-later
// Packet, frame and message queues: serials, counters, abort and keep-last.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/frame_queue.h"
#include "engine/message_queue.h"
#include "engine/packet_queue.h"

using namespace MediaPlayer;

namespace {

// Allocates a packet with a payload of `size` bytes and the given duration, so queue tests can
// check byte and duration totals.
AVPacket* MakePacket(int size, int64_t duration)
{
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, size);
    p->duration = duration;
    return p;
}

// Regression: the flush marker was moved into the first node, so later flushes were empty packets
// and the serial stopped growing.
TEST(PacketQueueTest, EveryFlushRaisesTheSerialAndTagsLaterPackets)
{
    PacketQueue q;
    q.Start();
    EXPECT_EQ(q.Serial(), 1);
    // Each Flush empties the queue before the flush marker goes in, so only the last marker
    // (serial 4) is still queued when the reads begin.
    for (int expected = 2; expected <= 4; ++expected) {
        q.Flush();
        EXPECT_EQ(q.Put(FlushPacket()), 0);
        EXPECT_EQ(q.Serial(), expected);
    }
    EXPECT_TRUE(IsFlushPacket(FlushPacket()));
    AVPacket* p = MakePacket(10, 1);
    q.Put(p);
    av_packet_free(&p);
    AVPacket* out = av_packet_alloc();
    int serial = 0;
    // Get returns 1 when it hands out a packet and stores the serial the packet was queued under.
    // The data packet put after the last flush is also tagged 4.
    ASSERT_EQ(q.Get(out, &serial), 1);
    EXPECT_TRUE(IsFlushPacket(out));
    EXPECT_EQ(serial, 4);
    av_packet_unref(out);
    ASSERT_EQ(q.Get(out, &serial), 1);
    EXPECT_FALSE(IsFlushPacket(out));
    EXPECT_EQ(out->size, 10);
    EXPECT_EQ(serial, 4);
    av_packet_free(&out);
}

TEST(PacketQueueTest, CountsBytesAndAtLeast15UnitsPerPacket)
{
    PacketQueue q;
    for (int i = 0; i < 30; ++i) {
        AVPacket* p = MakePacket(100, 10);
        ASSERT_EQ(q.Put(p), 0);
        av_packet_free(&p);
    }
    EXPECT_EQ(q.Count(), 30);
    // A duration of 10 counts as 15 per packet, so 30 packets give 30 * 15 = 450 rather than 300.
    EXPECT_EQ(q.Duration(), 450);
    // Size counts each packet's payload plus a fixed kNodeSize for its queue entry.
    EXPECT_EQ(q.Size(), 30 * (100 + PacketQueue::kNodeSize));
    q.Flush();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Duration(), 0);
    EXPECT_EQ(q.Size(), 0);
}

TEST(PacketQueueTest, AbortedQueueRefusesPutsAndGets)
{
    PacketQueue q;
    AVPacket* p = MakePacket(10, 1);
    q.Put(p);
    q.Abort();
    EXPECT_EQ(q.Put(p), -1);
    AVPacket* out = av_packet_alloc();
    EXPECT_EQ(q.Get(out, nullptr), -1);  // even with a packet left
    // An aborted queue reports enough packets, even with a null stream, so a reader waiting for
    // more stops waiting.
    EXPECT_TRUE(q.HasEnoughPackets(nullptr, 0));
    av_packet_free(&out);
    av_packet_free(&p);
}

TEST(PacketQueueTest, EnoughPacketsNeedsMoreThan25AndASecond)
{
    PacketQueue q;
    AVStream stream{};
    stream.time_base = AVRational{1, 1000};
    // A negative stream index counts as enough even when the queue is empty.
    EXPECT_TRUE(q.HasEnoughPackets(&stream, -1));
    for (int i = 0; i < 26; ++i) {
        AVPacket* p = MakePacket(1, 20);
        q.Put(p);
        av_packet_free(&p);
    }
    // 26 packets is more than 25, but 26 * 20 = 520 ticks at 1/1000 s is under one second, so the
    // answer is false.
    EXPECT_FALSE(q.HasEnoughPackets(&stream, 0));  // 520 ms
    for (int i = 0; i < 30; ++i) {
        AVPacket* p = MakePacket(1, 20);
        q.Put(p);
        av_packet_free(&p);
    }
    EXPECT_TRUE(q.HasEnoughPackets(&stream, 0));  // 1120 ms
}

TEST(FrameQueueTest, KeepLastHoldsTheShownFrameUntilTheNext)
{
    PacketQueue packets;
    packets.Start();
    FrameQueue q;
    // The requested size of 20 comes back as kMaxSize. The last argument turns on keep-last.
    ASSERT_TRUE(q.Init(&packets, 20, true));
    EXPECT_EQ(q.Capacity(), FrameQueue::kMaxSize);
    EXPECT_EQ(q.LastPosition(), -1);
    for (int i = 0; i < 2; ++i) {
        FFFrame* slot = q.PeekWritable();
        ASSERT_NE(slot, nullptr);
        slot->position = 100 + i;
        slot->serial = packets.Serial();
        q.Push();
    }
    EXPECT_EQ(q.Remaining(), 2);
    // With keep-last, the first Next leaves the shown frame in place, and only the second Next
    // releases it.
    q.Next();  // shown, kept as the last one
    EXPECT_EQ(q.Remaining(), 1);
    EXPECT_EQ(q.LastPosition(), 100);
    q.Next();
    EXPECT_EQ(q.Remaining(), 0);
    EXPECT_EQ(q.LastPosition(), 101);
    // The flush raises the packet serial, so the kept frame's serial no longer matches and
    // LastPosition drops to -1.
    packets.Put(FlushPacket());  // a seek: the shown frame is from before it
    EXPECT_EQ(q.LastPosition(), -1);
}

TEST(FrameQueueTest, WaitersReturnWhenThePacketQueueAborts)
{
    PacketQueue packets;
    FrameQueue q;
    // With one slot, the single Push fills the queue. Signal then wakes any waiter to see the
    // abort.
    ASSERT_TRUE(q.Init(&packets, 1, false));
    ASSERT_NE(q.PeekWritable(), nullptr);
    q.Push();
    packets.Abort();
    q.Signal();
    EXPECT_EQ(q.PeekWritable(), nullptr);
    // After the abort, PeekReadable returns null even with the pushed frame still queued.
    EXPECT_EQ(q.PeekReadable(), nullptr);
}

TEST(MessageQueueTest, StartsWithZeroAndStopsAtAbort)
{
    MessageQueue q;
    EngineMessage m;
    // A new queue already holds kMsgQueueStarted. A non-blocking Take on an empty queue returns 0.
    ASSERT_EQ(q.Take(&m, false), 1);
    EXPECT_EQ(m.what, kMsgQueueStarted);
    EXPECT_EQ(q.Take(&m, false), 0);
    EXPECT_EQ(q.Post(kMsgSeekDone, 3, -1), 0);
    ASSERT_EQ(q.Take(&m, true), 1);
    EXPECT_EQ(m.what, kMsgSeekDone);
    EXPECT_EQ(m.arg1, 3);
    EXPECT_EQ(m.arg2, -1);
    q.Post(kMsgRefresh);
    q.Abort();
    EXPECT_EQ(q.Take(&m, false), -1);  // even with a message left
    EXPECT_EQ(q.Post(kMsgRefresh), -1);
}

}  // namespace
