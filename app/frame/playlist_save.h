// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Filter of the save dialogs, first entry the own format.
extern const char* const kPlaylistSaveFilter;

// The save dialog's choice: a name with a writable playlist extension keeps it; any other name
// gets the extension of the chosen filter ("list" with "M3U Playlist (*.m3u)" is "list.m3u").
std::string PlaylistPathForFilter(const std::string& path, const std::string& nameFilter);

// "Save recent file list to file": ".xspf", ".pls", ".m3u8" and ".m3u" by those writers, any
// other extension in the own format.
bool SaveRecentListFile(const std::vector<std::string>& recent, const std::string& path);
