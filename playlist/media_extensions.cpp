// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/media_extensions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "playlist/playlist_file.h"

namespace {

// Decides from a name's last extension whether a folder listing keeps a file. The extension is
// lowered and looked up in a fixed table of video and audio extensions. Any name not found there
// is passed whole to the playlist-file check.
constexpr std::array<std::string_view, 58> kMediaExtensions{
    // video
    "3g2", "3gp", "amv", "asf", "avi", "divx", "dv", "f4v", "flv", "h264", "hevc", "m2t", "m2ts", "m4v", "mkv", "mov",
    "mp4", "mpe", "mpeg", "mpg", "mts", "mxf", "nut", "ogm", "ogv", "rm", "rmvb", "ts", "vob", "webm", "wmv", "y4m",
    // audio
    "aac", "ac3", "aif", "aiff", "alac", "amr", "ape", "au", "dts", "eac3", "flac", "m4a", "m4b", "mka", "mp2", "mp3",
    "mpc", "oga", "ogg", "opus", "ra", "tta", "wav", "wma", "wv", "spx"};

}  // namespace

bool IsMediaOrPlaylistName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A name with no dot, or one ending in a dot ("clip."), has no extension and is rejected
    // before the playlist check runs.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(kMediaExtensions.begin(), kMediaExtensions.end(), extension) != kMediaExtensions.end()) return true;
    return IsPlaylistFile(std::string(name));
}
