// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MediaPlayer {

// The user's look for text subtitles, forced on every style of a non-ASS track.
struct SubtitleStyle {
    int fontSize = 20;
    int outline = 2;
    int bold = 1000;  // libass reads values other than 0, 1 and -1 as font weights
    int shadow = 0;
    int italic = 0;
    int justify = 0;                 // 0 automatic, 1 left, 2 center, 3 right
    uint32_t textColour = 0xFFFFFF;  // Windows colour value: red in bits 0-7, green 8-15, blue 16-23
    uint32_t outlineColour = 0;
    std::string fontName = "Arial";
};

// ASS colour "&HAABBGGRR" of a Windows colour value; the alpha is 255 minus bits 24-31.
std::string AssColour(uint32_t windowsColour);

// The "key=value" style overrides for libass, in the order libass gets them.
std::vector<std::string> StyleOverrides(const SubtitleStyle& style);

}  // namespace MediaPlayer
