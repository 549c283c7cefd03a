#pragma once

#include <string>
#include <vector>

// Filter of the save dialogs, first entry the own format.
extern const char* const kPlaylistSaveFilter;

// "Save recent file list to file": ".xspf", ".pls", ".m3u8" and ".m3u" by those writers, any
// other extension in the own format.
bool SaveRecentListFile(const std::vector<std::string>& recent, const std::string& path);
