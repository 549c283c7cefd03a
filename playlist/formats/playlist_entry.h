// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace playlistParser_ {

// One imported or exported entry, the format-neutral form of a playlist item. Texts are UTF-8.
struct PlaylistEntry {
    std::string location{};  // path or address as found (relative paths are resolved by the caller)
    std::string title{};
    std::string artist{};
    std::string album{};
    std::string genre{};
    std::string description{};
    int64_t duration = 0;  // microseconds; 0 or negative when unknown
    int32_t trackNumber = 0;
};

struct ParseResult {
    bool ok = false;
    std::string error;  // why nothing (or not everything) could be read
    std::vector<PlaylistEntry> entries;
};

}  // namespace playlistParser_
