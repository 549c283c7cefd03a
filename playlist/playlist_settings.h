// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The settings the playlist model reads, copied in by the main frame whenever they change.
struct PlaylistSettings {
    std::string excludeExtList;                                // "ExcludeExtList": extensions never added
    std::string subtitleSearchFilter = "srt,ass,ssa,idx,sub";  // "SubtitleSearchFilter"
    bool shuffle = false;                                      // "Shuffle"
    int repeat = 0;                                            // "Repeat": 0 off, 1 one (the engine loops), 2 all
    bool playNextMedia = true;                                 // "PlayNextMedia"
    bool exitEndOfPlaylist = false;                            // "ExitEndOfPlaylist"
    bool searchForNetworkMetadata = false;                     // "SearchForNetworkMetadata"
};
