// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/samplefmt.h>
}

struct AVCodecContext;

namespace MediaPlayer {

class FilterGraph;

// Sample rate, format and channels of one side of the audio path (0 layout = unknown).
struct AudioFormat {
    int sampleRate = 0;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int channels = 0;
    uint64_t channelLayout = 0;
};

struct AudioFilterParams {
    AudioFormat source;              // what the decoder delivers
    AudioFormat device;              // what the audio device takes
    bool forceOutputFormat = false;  // convert to the device's format, layout and rate
    int threads = 0;                 // 0 lets libavfilter choose
};

// abuffer -> [chain] -> abuffersink producing packed float or S16; resets the graph itself.
int ConfigureAudioFilters(AVCodecContext* decoder, FilterGraph& graph, const char* chain,
                          const AudioFilterParams& params);

// Volume levelling: a dynamic normaliser with a short look-ahead (about half a second), which raises
// quiet passages, holds loud ones below full scale and keeps the frames' times.
inline constexpr const char* kNormalizeChain = "dynaudnorm=f=100:g=9:p=0.9:m=20:s=0";

// "a,b" of two chains, either of which may be empty.
std::string JoinChains(const std::string& first, const std::string& second);

// The tempo chain for `speed`: empty at normal speed and above 4 (no tempo change).
std::string AudioSpeedChain(float speed);

}  // namespace MediaPlayer
