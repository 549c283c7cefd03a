// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "playlist/formats/playlist_formats.h"

// Parses the input as the format of `fileName`'s extension; when the format has a writer, the entries
// are written and read back as well, which must not fail.
inline int FuzzPlaylistFormat(const char* fileName, const uint8_t* data, size_t size)
{
    using namespace playlistParser_;
    const PlaylistFormat* format = FormatForPath(fileName);
    const ParseResult r = format->parse(std::string_view(reinterpret_cast<const char*>(data), size), fileName);
    if (format->write && !r.entries.empty()) {
        const std::string written = format->write(r.entries);
        (void)format->parse(written, fileName);
    }
    return 0;
}
