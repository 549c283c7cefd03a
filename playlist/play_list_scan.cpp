// SPDX-License-Identifier: GPL-3.0-or-later
// The background metadata scan: worker threads read titles and durations with libavformat.
#include <algorithm>
#include <thread>
#include <utility>

#include "playlist/formats/uri_util.h"
#include "playlist/media_metadata.h"
#include "playlist/play_list.h"

void CPlayList::StartMetadataScan()
{
    StopMetadataScan();
    if (m_scanHeld) {
        m_scanWanted = true;
        return;
    }
    m_abort = false;
    m_nextScanIndex = 0;
    m_scanNetwork = m_settings.searchForNetworkMetadata;
    // One worker per core, two at most: the scan is background work beside playback.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
    for (unsigned i = 0; i < workers; ++i) m_workers.emplace_back(&CPlayList::ScanWorker, this);
}

void CPlayList::HoldMetadataScan()
{
    if (m_scanHeld) return;
    if (IsScanRunning()) {
        // An entry cut short is read again by the scan the release starts.
        StopMetadataScan();
        m_scanWanted = true;
    }
    m_scanHeld = true;
}

void CPlayList::ReleaseMetadataScan()
{
    if (!m_scanHeld) return;
    m_scanHeld = false;
    if (std::exchange(m_scanWanted, false)) StartMetadataScan();
}

void CPlayList::StopMetadataScan()
{
    m_abort = true;
    for (std::thread& worker : m_workers) worker.join();
    m_workers.clear();
    m_abort = false;
}

void CPlayList::ScanWorker()
{
    while (!m_abort) {
        const size_t index = m_nextScanIndex++;
        std::string location;
        {
            std::lock_guard lock(m_mutex);
            if (index >= m_items.size()) return;
            CPlayListItem& item = m_items[index];
            if (item.IsMetadataRead()) continue;
            item.SetMetadataRead(true);
            location = item.Location();
        }
        if (location.empty()) continue;
        if (!m_scanNetwork && playlistParser_::IsUrl(location) && !playlistParser_::IsFileUri(location)) continue;
        MediaMetadata metadata;
        if (ReadMediaMetadata(location, m_abort, metadata) < 0) {
            // A read cut short by a stop is not a visit: the next scan tries the entry again.
            // The list cannot have changed yet: the stopping thread is still waiting in join.
            if (m_abort) {
                std::lock_guard lock(m_mutex);
                if (index < m_items.size() && m_items[index].Location() == location)
                    m_items[index].SetMetadataRead(false);
            }
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            // The list may have changed meanwhile (an add without a stop): write only to the entry read.
            if (index >= m_items.size() || m_items[index].Location() != location) continue;
            CPlayListItem& item = m_items[index];
            if (!metadata.title.empty()) item.SetTitle(metadata.title);
            if (!metadata.album.empty()) item.SetAlbum(metadata.album);
            if (!metadata.artist.empty()) item.SetArtist(metadata.artist);
            if (!metadata.genre.empty()) item.SetGenre(metadata.genre);
            if (!metadata.description.empty()) item.SetDescription(metadata.description);
            if (metadata.trackNumber) item.SetTrackNumber(*metadata.trackNumber);
            item.SetDuration(metadata.duration);
        }
        if (m_host) m_host->MetadataUpdated(static_cast<int>(index));
    }
}
