// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads are outside input: unpacking must stay within its limits whatever the bytes, and every
// name it yields must either be refused or reduce to one plain path component.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "subtitles/subtitle_save.h"
#include "subtitles/subtitle_unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    UnpackLimits limits;
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntries = 64;
    std::vector<UnpackedFile> files;
    std::string error;
    const bool ok = UnpackSubtitle(bytes, "x.srt", files, error, limits);
    if (ok == files.empty()) std::abort();
    std::size_t total = 0;
    for (const UnpackedFile& file : files) {
        total += file.data.size();
        const std::string safe = SafeSubtitleName(file.name);
        if (safe.find_first_of("/\\") != std::string::npos || safe == "." || safe == "..") std::abort();
    }
    if (total > limits.maxTotalBytes) std::abort();
    return 0;
}
