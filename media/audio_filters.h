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

// The tempo chain for `speed`: empty at normal speed and above 4 (no tempo change).
std::string AudioSpeedChain(float speed);

}  // namespace MediaPlayer
