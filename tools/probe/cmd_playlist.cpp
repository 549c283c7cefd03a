// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe playlist FILE / convert IN OUT: playlists read and written as the player does.
#include <cstdio>
#include <string>
#include <vector>

#include "playlist/playlist_file.h"
#include "probe_command.h"

namespace {

// One line per entry: tabs and line breaks inside a field would break the columns.
std::string Field(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// Reads the playlist, reporting failures; a damaged own-format file still gives what it held.
bool Read(const std::string& path, playlistParser_::ParseResult& result)
{
    result = ReadPlaylistFile(path);
    if (!result.ok) {
        std::fprintf(stderr, "pelmora-probe: %s\n", result.error.c_str());
        return false;
    }
    if (!result.error.empty()) std::fprintf(stderr, "pelmora-probe: warning: %s\n", result.error.c_str());
    return true;
}

int RunPlaylist(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-probe playlist FILE\n");
        return 2;
    }
    playlistParser_::ParseResult result;
    if (!Read(args[0], result)) return 1;
    for (const playlistParser_::PlaylistEntry& e : result.entries) {
        const std::string duration = e.duration > 0 ? std::to_string(e.duration) : "";
        std::printf("%s\t%s\t%s\n", Field(e.location).c_str(), Field(e.title).c_str(), duration.c_str());
    }
    return 0;
}

int RunConvert(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: pelmora-probe convert IN OUT\n");
        return 2;
    }
    playlistParser_::ParseResult result;
    if (!Read(args[0], result)) return 1;
    std::string error;
    if (!WritePlaylistFile(args[1], result.entries, &error)) {
        std::fprintf(stderr, "pelmora-probe: cannot write %s: %s\n", args[1].c_str(), error.c_str());
        return 1;
    }
    std::printf("%zu entries written to %s\n", result.entries.size(), args[1].c_str());
    return 0;
}

const ProbeCommandRegistrar kPlaylist({"playlist", "FILE",
                                       "lists a playlist's entries: location, title, duration in microseconds",
                                       RunPlaylist});
const ProbeCommandRegistrar kConvert({"convert", "IN OUT",
                                      "writes the entries of playlist IN in the format of OUT's extension",
                                      RunConvert});

}  // namespace
