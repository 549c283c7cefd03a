// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/capture_input.h"

#include <strings.h>

namespace MediaPlayer {

std::optional<CaptureInputPair> SplitCaptureInput(const std::string& text)
{
    constexpr char kVideo[] = "video=";
    constexpr char kAudio[] = ":audio=";
    constexpr std::size_t kVideoSize = sizeof kVideo - 1;
    constexpr std::size_t kAudioSize = sizeof kAudio - 1;
    if (text.size() < kVideoSize || strncasecmp(text.c_str(), kVideo, kVideoSize) != 0) return std::nullopt;
    // The last one: the camera's name comes first and may hold anything.
    for (std::size_t at = text.size() >= kAudioSize ? text.size() - kAudioSize + 1 : 0; at-- > kVideoSize - 1;) {
        if (strncasecmp(text.c_str() + at, kAudio, kAudioSize) == 0)
            return CaptureInputPair{text.substr(0, at), text.substr(at + 1)};
    }
    return std::nullopt;
}

}  // namespace MediaPlayer
