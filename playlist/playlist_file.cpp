// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_file.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "playlist/atomic_file.h"
#include "playlist/formats/playlist_formats.h"
#include "playlist/formats/uri_util.h"
#include "platform/regular_file.h"

using namespace playlistParser_;

namespace {

// Playlists are small; anything far larger is not one and is not read into memory.
constexpr uintmax_t kMaxPlaylistBytes = 256u << 20;

// Matches a drive letter with a separator, "C:\" or "C:/", or a "\\" share prefix; ResolveLocation
// returns such locations unchanged.
bool IsWindowsPath(const std::string& s)
{
    return (s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
            (s[2] == '\\' || s[2] == '/')) ||
           s.starts_with("\\\\");
}

}  // namespace

// True exactly when the extension maps to a known format; the file itself is not opened.
bool IsPlaylistFile(const std::string& path)
{
    return FormatForPath(path) != nullptr;
}

// File URIs become normalized paths, and keep the URI when conversion gives nothing. Empty, URL,
// scheme-prefixed and Windows locations pass through. Relative ones get '/' separators and join
// the playlist's folder, e.g. "..\sub\a.mp3" with "/home/x/lists" gives "/home/x/sub/a.mp3".
std::string ResolveLocation(const std::string& location, const std::string& playlistDir)
{
    namespace fs = std::filesystem;
    if (IsFileUri(location)) {
        const std::string path = FileUriToPath(location);
        return path.empty() ? location : fs::path(path).lexically_normal().string();
    }
    if (location.empty() || IsUrl(location) || HasSchemePrefix(location) || IsWindowsPath(location)) return location;
    if (location[0] == '/') return fs::path(location).lexically_normal().string();
    std::string relative = location;
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    return (fs::path(playlistDir) / relative).lexically_normal().string();
}

ParseResult ReadPlaylistFile(const std::string& path)
{
    ParseResult result;
    // The extension is checked before any read, so a file of unknown type is never opened.
    if (!FormatForPath(path)) {
        result.error = "not a playlist file (unknown extension): " + path;
        return result;
    }
    // Only regular files: a FIFO or device with a playlist's name would block the user interface.
    std::string data;
    const FileRead read = ReadRegularFile(path, kMaxPlaylistBytes, data);
    if (read == FileRead::kTooLarge) {
        result.error = "file too large for a playlist: " + path;
        return result;
    }
    if (read != FileRead::kOk) {
        result.error = "cannot open " + path;
        return result;
    }
    // The parse result replaces the whole result; on failure its error gets the path prefixed.
    result = ParsePlaylist(data, path);
    if (!result.ok) {
        result.error = "cannot read playlist " + path + ": " + result.error;
        return result;
    }
    std::error_code ec;
    // The error_code overload keeps a failing absolute() from throwing; relative entries resolve
    // against the playlist's own folder, not the working directory.
    const std::string dir = std::filesystem::absolute(std::filesystem::path(path), ec).parent_path().string();
    for (PlaylistEntry& e : result.entries) {
        e.location = ResolveLocation(e.location, dir);
        // Untitled entries are named as ForLocation names them: the address for a URL, else the
        // file name.
        if (e.title.empty()) {
            const size_t slash = e.location.find_last_of('/');
            e.title = IsUrl(e.location) || slash == std::string::npos ? e.location : e.location.substr(slash + 1);
        }
    }
    return result;
}

bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries, std::string* error)
{
    const PlaylistFormat* format = FormatForPath(path);
    if (!format || !format->write) {
        if (error) *error = "no writable playlist format for " + path;
        return false;
    }
    // The own format stores an empty list too; the text formats write no file for it.
    if (entries.empty() && format->name != "PLML") {
        if (error) *error = "the playlist is empty";
        return false;
    }
    return WriteFileAtomically(path, format->write(entries), error);
}

// Empty locations are skipped and durations are 0. A URL is titled with its address only when
// addressTitles is set. A file takes its name without extension, and a name with no lowercase
// ASCII letter is lowercased whole, e.g. "MOVIE" gives "movie" while "Movie" stays.
std::vector<PlaylistEntry> RecentFileEntries(const std::vector<std::string>& remembered, bool addressTitles)
{
    std::vector<PlaylistEntry> entries;
    for (const std::string& location : remembered) {
        if (location.empty()) continue;
        PlaylistEntry e;
        e.location = location;
        e.duration = 0;
        if (IsUrl(location)) {
            if (addressTitles) e.title = location;
        } else {
            std::string name = std::filesystem::path(location).stem().string();
            const bool hasLower = name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
            if (!hasLower) {
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            e.title = name;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}
