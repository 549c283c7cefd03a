// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "playlist/playlist_host.h"

// Records what the model asks of the main frame.
class FakePlaylistHost : public IPlaylistHost {
public:
    // Location and row are appended together, so opened[i] and openedRows[i] always come from the
    // same call.
    void OpenMedia(const std::string& location, int index) override
    {
        opened.push_back(location);
        openedRows.push_back(index);
    }
    void RunAfterPlaybackAction() override { ++afterPlayback; }
    void PostCloseRequest() override { ++closeRequests; }
    void DisplayedCountChanged(int count) override
    {
        // Holds the most recent count only; countChanges tells how many calls led to it.
        lastCount = count;
        ++countChanges;
    }
    void FilterCleared() override { ++filterCleared; }
    // The counter is atomic and the set is locked, so calls from several threads can be recorded
    // at once; each calling thread's id is kept once, and the row argument is ignored.
    void MetadataUpdated(int) override
    {
        ++metadataUpdates;
        std::lock_guard lock(threadsMutex);
        workerThreads.insert(std::this_thread::get_id());
    }

    // Forgets what was recorded so far.
    void Reset()
    {
        opened.clear();
        openedRows.clear();
        afterPlayback = closeRequests = filterCleared = countChanges = 0;
        lastCount = -1;
    }

    std::vector<std::string> opened;
    std::vector<int> openedRows;
    int afterPlayback = 0;
    int closeRequests = 0;
    // -1 means DisplayedCountChanged has not been called since construction or the last Reset.
    int lastCount = -1;
    int countChanges = 0;  // one per adding batch
    int filterCleared = 0;
    std::atomic<int> metadataUpdates{0};
    std::mutex threadsMutex;  // guards workerThreads
    std::set<std::thread::id> workerThreads;
};
