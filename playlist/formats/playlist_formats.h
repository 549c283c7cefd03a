// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/formats/playlist_entry.h"

// The table of playlist file formats: the player picks a row by the file's extension, and the
// content probes catch files whose extension lies (an INI-style ".asx", a playlist renamed).
namespace playlistParser_ {

struct PlaylistFormat {
    std::string_view name;       // "M3U", "XSPF", ...
    std::string_view extension;  // lower case, without the dot
    bool (*probe)(std::string_view data);
    // fileName is only looked at for its extension (M3U8 is strict about UTF-8).
    ParseResult (*parse)(std::string_view data, std::string_view fileName);
    // The file's bytes; nullptr for formats that are only read. Never called with no entries.
    std::string (*write)(const std::vector<PlaylistEntry>& entries);
};

std::span<const PlaylistFormat> PlaylistFormats();

// The row for the extension of `path`, ignoring case; nullptr when it is no playlist format.
const PlaylistFormat* FormatForPath(std::string_view path);

// The first row whose probe accepts the content, or nullptr.
const PlaylistFormat* FormatByContent(std::string_view data);

// Parses with the format of the file's extension; when that fails and the content is plainly of
// another format, parses it as that one.
ParseResult ParsePlaylist(std::string_view data, std::string_view fileName);

}  // namespace playlistParser_
