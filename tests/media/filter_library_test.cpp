// SPDX-License-Identifier: GPL-3.0-or-later
// libavfilter comes through dlopen: a load started in the background and the first filter graphs
// on other threads all meet in the one loaded library.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media/filter_graph.h"
#include "media/filter_library.h"

namespace {

TEST(FilterLibrary, BackgroundLoadAndConcurrentUsersShareOneLibrary)
{
    FilterLibrary::LoadInBackground();
    constexpr int kThreads = 4;
    std::vector<const FilterLibrary::Functions*> seen(kThreads, nullptr);
    std::vector<int> built(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, &built, i] {
            seen[i] = FilterLibrary::Get();
            MediaPlayer::FilterGraph graph;
            built[i] = graph.Reset() ? graph.AddSink("buffersink") : -1;
        });
    }
    FilterLibrary::LoadInBackground();  // a second start is a no-op
    for (std::thread& t : threads) t.join();
    const FilterLibrary::Functions* f = FilterLibrary::Get();
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], f) << i;
        EXPECT_GE(built[i], 0) << i;
    }
    EXPECT_EQ(FilterLibrary::Version() >> 16, static_cast<unsigned>(LIBAVFILTER_VERSION_MAJOR));
}

TEST(FilterLibrary, GraphWithoutSinkAnswersWithoutTheLibrary)
{
    // A graph that was never reset holds no library: its queries fail instead of crashing.
    MediaPlayer::FilterGraph graph;
    EXPECT_LT(graph.PushFrame(nullptr), 0);
    EXPECT_EQ(graph.SinkSampleRate(), 0);
    EXPECT_EQ(graph.SinkTimeBase().num, 0);
    EXPECT_LT(graph.AddSink("buffersink"), 0);
}

}  // namespace
