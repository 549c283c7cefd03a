#include "app/frame/playlist_save.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "playlist/atomic_file.h"
#include "playlist/formats/plml_format.h"
#include "playlist/playlist_file.h"

const char* const kPlaylistSaveFilter =
    "Pelmora Playlist(*.plml);;XSPF Playlist(*.xspf);;M3U Playlist(*.m3u);;M3U8 Playlist(*.m3u8);;"
    "Winamp Playlist(*.pls)";

namespace {

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

bool SaveRecentListFile(const std::vector<std::string>& recent, const std::string& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".xspf" || extension == ".pls" || extension == ".m3u8" || extension == ".m3u")
        return WritePlaylistFile(path, RecentFileEntries(recent, extension != ".xspf"));
    return WriteFileAtomically(path, playlistParser_::WritePlml(RecentFileEntries(recent, true)));
}
