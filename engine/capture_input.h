// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace MediaPlayer {

// A camera and a microphone chosen together ("video=X:audio=Y"). On Linux the picture and the
// sound come from two devices with two readers (v4l2, pulse): they are two inputs.
struct CaptureInputPair {
    std::string picture;  // "video=X"
    std::string sound;    // "audio=Y"
};

// The two halves of "video=X:audio=Y" (either prefix in any case); nullopt for any other text.
std::optional<CaptureInputPair> SplitCaptureInput(const std::string& text);

}  // namespace MediaPlayer
