// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MediaPlayer {

// Converts bytes in `charset` to UTF-8 with the C library's iconv, the same converter FFmpeg uses
// for "sub_charenc". None when iconv does not know the name or a byte sequence is invalid: FFmpeg
// would drop the subtitle line that holds it.
std::optional<std::string> ConvertToUtf8(const uint8_t* data, size_t size, const std::string& charset);

inline bool DecodesCleanly(const uint8_t* data, size_t size, const std::string& charset)
{
    return ConvertToUtf8(data, size, charset).has_value();
}

bool IsValidUtf8(std::string_view text);

}  // namespace MediaPlayer
