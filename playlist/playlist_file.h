// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "playlist/formats/playlist_entry.h"

// Reading and writing playlist files on disk, the format chosen by the file's extension as the main
// frame chooses it. The parsing itself is playlist/formats'.

// Whether the extension names a playlist format.
bool IsPlaylistFile(const std::string& path);

// Reads and parses the file. Locations come back as the player opens them: file URIs as paths,
// relative paths resolved against the playlist's folder ("\" read as "/"), addresses untouched.
// Entries without a title get the file name (or the address). On failure ok is false and error says why.
playlistParser_::ParseResult ReadPlaylistFile(const std::string& path);

// Writes the entries in the format of the path's extension, atomically. With no entries nothing is
// written and the result is false (except for the own format, which stores an empty list).
bool WritePlaylistFile(const std::string& path, const std::vector<playlistParser_::PlaylistEntry>& entries,
                       std::string* error = nullptr);

// The location of an entry read from the playlist in `playlistDir`, as the player opens it.
std::string ResolveLocation(const std::string& location, const std::string& playlistDir);

// Entries for saving the recent-files list: one per non-empty remembered path or address. A file's
// title is its name without folder and extension (an all-capitals name in lower case); an address is
// its own title unless `addressTitles` is false (the XSPF form leaves it empty).
std::vector<playlistParser_::PlaylistEntry> RecentFileEntries(const std::vector<std::string>& remembered,
                                                              bool addressTitles);
