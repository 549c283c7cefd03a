// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace MediaPlayer {

// fmt holds an AVSampleFormat value, -1 for none; a channel_layout of 0 means no native mask.
struct AudioParams {
    virtual ~AudioParams() = default;
    int freq = 0;
    int channels = 0;
    int frame_size = 0;
    int bytes_per_sec = 0;
    int fmt = -1;
    uint64_t channel_layout = 0;
};

}  // namespace MediaPlayer
