// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/playlist_save.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "playlist/atomic_file.h"
#include "playlist/formats/playlist_formats.h"
#include "playlist/formats/plml_format.h"
#include "playlist/playlist_file.h"

// The dialog's chosen filter text is what PlaylistPathForFilter parses for the extension to add.
const char* const kPlaylistSaveFilter =
    "Pelmora Playlist (*.plml);;XSPF Playlist (*.xspf);;M3U Playlist (*.m3u);;M3U8 Playlist (*.m3u8);;"
    "PLS Playlist (*.pls)";

namespace {

std::string LowerExtension(const std::string& path)
{
    // The extension keeps its dot and is lowercased: "List.M3U" gives ".m3u"; a name without a dot
    // gives an empty string.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

bool SaveRecentListFile(const std::vector<std::string>& recent, const std::string& path)
{
    const std::string extension = LowerExtension(path);
    // The M3U and PLS writers get true as RecentFileEntries' second argument, XSPF gets false, and
    // the own format below also gets true.
    if (extension == ".xspf" || extension == ".pls" || extension == ".m3u8" || extension == ".m3u")
        return WritePlaylistFile(path, RecentFileEntries(recent, extension != ".xspf"));
    // Any other extension, or none, is written in the own format and replaces the file atomically.
    return WriteFileAtomically(path, playlistParser_::WritePlml(RecentFileEntries(recent, true)));
}

std::string PlaylistPathForFilter(const std::string& path, const std::string& nameFilter)
{
    const std::string extension = LowerExtension(path);
    const playlistParser_::PlaylistFormat* format = playlistParser_::FormatForPath(path);
    // Only a non-empty extension whose format can be written keeps the name; otherwise the
    // filter's extension is appended, so "list.txt" with the M3U filter becomes "list.txt.m3u".
    if (!extension.empty() && format && format->write) return path;
    // "M3U Playlist (*.m3u)": the extension between "*." and ")".
    const std::size_t star = nameFilter.rfind("*.");
    const std::size_t close = nameFilter.find(')', star == std::string::npos ? 0 : star);
    // A filter text without "*." or without a later ")" leaves the path unchanged.
    if (star == std::string::npos || close == std::string::npos) return path;
    // Starting one past the star keeps the dot: in "(*.m3u)" the substring runs from "." up to
    // ")", giving ".m3u".
    return path + nameFilter.substr(star + 1, close - star - 1);
}
