// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/subtitle_style.h"

#include <cstdio>

namespace MediaPlayer {

std::string AssColour(uint32_t c)
{
    char text[16];
    // The fields are printed in the order 255 minus bits 24-31, then bits 16-23, 8-15 and 0-7, so
    // 0x00FFFFFF gives "&Hffffffff".
    std::snprintf(text, sizeof text, "&H%02x%02x%02x%02x", 255 - ((c >> 24) & 0xFF), (c >> 16) & 0xFF, (c >> 8) & 0xFF,
                  c & 0xFF);
    return text;
}

std::vector<std::string> StyleOverrides(const SubtitleStyle& style)
{
    std::vector<std::string> list;
    // An empty font name or a size of 0 or less adds no override for that key.
    if (!style.fontName.empty()) list.push_back("FontName=" + style.fontName);
    if (style.fontSize > 0) list.push_back("FontSize=" + std::to_string(style.fontSize));
    list.push_back("Outline=" + std::to_string(style.outline));
    list.push_back("Bold=" + std::to_string(style.bold));
    list.push_back("Shadow=" + std::to_string(style.shadow));
    list.push_back("Italic=" + std::to_string(style.italic));
    list.push_back("Justify=" + std::to_string(style.justify));
    const std::string colour = AssColour(style.textColour);
    list.push_back("PrimaryColour=" + colour);
    list.push_back("SecondaryColour=" + colour);
    // OutlineColour is written as the decimal value, not in the "&H" form AssColour builds.
    list.push_back("OutlineColour=" + std::to_string(style.outlineColour));
    return list;
}

}  // namespace MediaPlayer
