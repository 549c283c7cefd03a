// SPDX-License-Identifier: GPL-3.0-or-later
// The tolerant reading step on any bytes: no crash, bounded work, and what it writes needs no second
// pass (reading its own output again gives the same text).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "media/sub_tolerant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static constexpr std::string_view kExtensions[] = {"srt", "vtt", "sub", "ass", "txt"};
    const std::string_view extension = kExtensions[data[0] % std::size(kExtensions)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto first = MediaPlayer::ReadSubtitleTolerantly(text, extension);
    if (!first) return 0;
    if (!first->demuxer || first->cues <= 0) std::abort();
    const auto second = MediaPlayer::ReadSubtitleTolerantly(first->text, extension);
    if (std::string_view(first->demuxer) == "ass") {
        if (second) std::abort();  // every line that needed it was mended
    } else if (!second || second->text != first->text || second->cues != first->cues) {
        std::abort();
    }
    return 0;
}
