// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVCodecParameters;
struct AVFormatContext;

namespace MediaPlayer {

using InputTags = std::vector<std::pair<std::string, std::string>>;

struct StreamOverview {
    int media_type = -1;  // AVMediaType
    int codec_id = 0;     // AVCodecID
    int disposition = 0;
    int sample_rate = 0;
    int channels = 0;
    int width = 0;
    int height = 0;
    int64_t bit_rate = 0;   // the parameters' bit rate, else the "BPS" tag; 0 when unknown
    int time_base_num = 0;  // the stream's time base
    int time_base_den = 1;
    InputTags metadata;
    std::shared_ptr<const AVCodecParameters> parameters;  // a copy of the stream's own
};

struct ProgramOverview {
    InputTags metadata;
    std::vector<int> stream_indexes;
};

struct ChapterOverview {
    int64_t start_us = 0;
    int64_t end_us = 0;
    std::string title;  // empty when the input names none
};

// A copy of what the open input holds: its streams, programs and chapters. The read thread alone
// may change the format context (an MPEG-TS or HLS input adds streams and programs while it is
// read, which moves their arrays), so it makes this copy and other threads read only the copy.
struct InputOverview {
    int64_t start_time = INT64_MIN;  // µs, INT64_MIN when unknown
    InputTags metadata;
    std::vector<StreamOverview> streams;  // by stream index
    std::vector<ProgramOverview> programs;
    std::vector<ChapterOverview> chapters;

    // Called on the thread that owns `context` (null gives an empty overview).
    static InputOverview Of(const AVFormatContext* context);
    // True when `context` still has as many streams, programs and chapters as this copy.
    bool SameShape(const AVFormatContext* context) const;
};

}  // namespace MediaPlayer
