// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace MediaPlayer {

// The matrix and range of a YUV picture's conversion to RGB: an SWS_CS_* value (5 is BT.601,
// libswscale's default), and whether the source uses the full range.
struct YuvMatrix {
    int swsColorspace = 5;
    bool fullRange = false;
    bool operator==(const YuvMatrix&) const = default;
};

}  // namespace MediaPlayer
