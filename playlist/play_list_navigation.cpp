// SPDX-License-Identifier: GPL-3.0-or-later
// Navigation rules of the main frame: playing a row, next/previous, shuffle, the end of a media.
#include <algorithm>

#include "playlist/natural_order.h"
#include "playlist/play_list.h"

void CPlayList::PlayItemAt(int index)
{
    const int main = MainIndex(index);
    if (main < 0) return;
    std::string location;
    {
        std::lock_guard lock(m_mutex);
        if (m_items[main].Location().empty()) return;
        // At most one entry carries the marker, also when the old one is hidden by a filter.
        if (m_currentMain >= 0) m_items[m_currentMain].SetCurrent(false);
        m_items[main].SetCurrent(true);
        m_currentMain = main;
        location = m_items[main].Location();
    }
    if (m_host) {
        m_host->CurrentItemChanged(index);
        m_host->OpenMedia(location, index);
    }
}

int CPlayList::NextIndexWrapped() const
{
    const int current = CurrentIndex();
    const int count = DisplayedCount();
    if (current < 0) return 0;
    return current < count - 1 ? current + 1 : 0;
}

void CPlayList::PlayNext()
{
    PlayItemAt(m_settings.shuffle ? RandomIndex() : NextIndexWrapped());
}

void CPlayList::PlayPrevious()
{
    if (m_settings.shuffle) {
        PlayItemAt(RandomIndex());
        return;
    }
    int current = CurrentIndex();
    if (current <= 0) current = DisplayedCount();
    PlayItemAt(current - 1);
}

// Shuffle plays every row once per cycle: a bag holds a random order of the rows; a new cycle
// begins with a new bag that does not start with the row just played. The first bag after the list
// changed leaves out the row playing now, which counts as already played.
int CPlayList::RandomIndex()
{
    const int count = DisplayedCount();
    if (count <= 1) return -1;
    if (!m_seeded) {
        std::random_device device;
        m_random.seed((static_cast<uint64_t>(device()) << 32) ^ device());
        m_seeded = true;
    }
    const int current = CurrentIndex();
    const bool freshList = m_shuffleCount != count;
    if (freshList) {
        m_shuffleBag.clear();
        m_shuffleCount = count;
    }
    if (m_shuffleBag.empty()) {
        for (int i = 0; i < count; ++i) {
            if (!(freshList && i == current)) m_shuffleBag.push_back(i);
        }
        std::shuffle(m_shuffleBag.begin(), m_shuffleBag.end(), m_random);
        if (m_shuffleBag.back() == current) std::swap(m_shuffleBag.back(), m_shuffleBag.front());
    }
    const int next = m_shuffleBag.back();
    m_shuffleBag.pop_back();
    return next;
}

void CPlayList::OnMediaEnded()
{
    const int current = CurrentIndex();
    if (current < 0) {
        if (m_host) m_host->RunAfterPlaybackAction();
        return;
    }
    if (m_settings.shuffle) {
        PlayItemAt(RandomIndex());
        return;
    }
    if (!m_settings.playNextMedia) {
        if (m_host) m_host->RunAfterPlaybackAction();
        return;
    }
    if (current == DisplayedCount() - 1) {
        if (m_settings.exitEndOfPlaylist) {
            if (m_host) m_host->PostCloseRequest();
            return;
        }
        if (m_settings.repeat != 2) {
            if (m_host) m_host->RunAfterPlaybackAction();
            return;
        }
    }
    PlayItemAt(NextIndexWrapped());
}

bool CPlayList::PlayAdjacentFileInFolder(const std::string& currentPath, bool forward, bool wrap)
{
    const std::optional<std::string> path =
        AdjacentFileInFolder(currentPath, forward, wrap, m_settings.subtitleSearchFilter, m_settings.excludeExtList);
    if (!path) return false;
    if (m_host) m_host->OpenMedia(*path, -1);
    return true;
}
