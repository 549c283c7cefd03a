// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitle files beside inputs whose time stamps do not start at 0: cues count from the start.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/sub_decoder.h"
#include "engine_harness.h"
#include "media/sub_draw.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

// The input's start time in seconds, read as the engine reads it.
double StartTime(const std::string& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return NAN;
    avformat_find_stream_info(context, nullptr);
    const double start = static_cast<double>(context->start_time) / AV_TIME_BASE;
    avformat_close_input(&context);
    return start;
}

TEST(SubtitleTiming, FileCuesCountFromTheStartOfARecording)
{
    pelmora_test::LogCapture::Install();
    pelmora_test::SdlSession sdl;
    const std::string media = Fixture("offset10.ts");
    const double start = StartTime(media);
    ASSERT_GT(start, 10.0);  // time stamps start at 10 s, as in a recording

    EngineHarness h(sdl.window);
    // (seconds since the start of the recording, text drawn) for every picture drawn.
    std::vector<std::pair<double, bool>> drawn;
    h.engine->SetTextSubtitlePainter([&](SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, int64_t ms, int window_w,
                                         int window_h, int picture_w, int picture_h) {
        const bool on = PrepareTextSubtitles(h.engine->SubtitleDecoder().Ass(), renderer, texture, ms, window_w,
                                             window_h, picture_w, picture_h);
        // Position() counts from the whole seconds of the start time.
        drawn.emplace_back(h.engine->Position() + std::floor(start) - start, on);
        return on;
    });
    ASSERT_TRUE(h.Start(media));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    ASSERT_EQ(h.engine->OpenExternalSubtitle(Fixture("offset10.srt"), -1, -1), 0);
    h.PlayFor(3.6);

    bool shown_in_cue = false;
    for (const auto& [at, on] : drawn) {
        if (on) {
            EXPECT_GT(at, 0.8) << "the cue of 1 s was shown at " << at << " s";
        }
        if (on && at > 1.2 && at < 2.8) shown_in_cue = true;
    }
    EXPECT_TRUE(shown_in_cue) << drawn.size() << " pictures drawn, none with the cue between 1 s and 3 s";
}

}  // namespace
