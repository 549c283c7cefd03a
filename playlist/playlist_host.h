// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the playlist model asks of the main frame. The frame implements it on the user-interface
// thread; only MetadataUpdated is called from the scan's worker threads and must merely post.
class IPlaylistHost {
public:
    virtual ~IPlaylistHost() = default;

    // Opens a media (the main frame's open-media operation); `index` is the displayed row it came
    // from, -1 for a media that is not added to the playlist.
    virtual void OpenMedia(const std::string& location, int index) = 0;
    // The playlist does not go on: run the after-playback action.
    virtual void RunAfterPlaybackAction() = 0;
    // The last entry ended with "exit at the end of the playlist" on.
    virtual void PostCloseRequest() = 0;
    // The current marker moved to `index` (scroll it into view, repaint).
    virtual void CurrentItemChanged(int /*index*/) {}
    // The displayed list changed its length (set the row count), e.g. after adding or clearing.
    virtual void DisplayedCountChanged(int /*count*/) {}
    // The search filter was cleared by the model (before adding, before saving the whole list).
    virtual void FilterCleared() {}
    // Worker thread: the entry at this main-list index got its metadata; post a redraw request.
    virtual void MetadataUpdated(int /*mainIndex*/) {}
};
