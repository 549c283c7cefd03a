// SPDX-License-Identifier: GPL-3.0-or-later
// Row operations of the list control: sorting, moving, type-ahead and the texts of cells.
#include <algorithm>
#include <cstdio>

#include "playlist/case_fold.h"
#include "playlist/natural_order.h"
#include "playlist/play_list.h"

namespace {

// The selection becomes one block in its former order: its first entry lands on the target when
// moving up, its last entry when moving down.
template <typename T>
void MoveToTarget(std::vector<T>& rows, std::vector<int> selected, int target)
{
    const int count = static_cast<int>(rows.size());
    for (int k = static_cast<int>(selected.size()) - 1; k >= 0; --k) {
        int index = selected[k];
        if (index != target) {
            index = std::min(index, count - 1);
            T copy = rows[index];
            rows.erase(rows.begin() + index);
            rows.insert(rows.begin() + std::clamp(target, 0, count - 1), std::move(copy));
        }
        if (k > 0 && selected[k - 1] < target) --target;
        target = std::max(target, 0);
        for (int j = 0; j < k; ++j) {
            if (selected[j] > target) ++selected[j];
        }
    }
}

}  // namespace

std::string CPlayList::CellText(int row, int column) const
{
    const int main = MainIndex(row);
    if (main < 0) return {};
    std::lock_guard lock(m_mutex);
    const CPlayListItem& item = m_items[main];
    switch (column) {
        case kColumnNumber:
            return std::to_string(main + 1);  // the entry's own position, also in a filtered view
        case kColumnTitle:
            return item.Title();
        case kColumnDuration: {
            const int64_t seconds = item.Duration() < 1 ? 0 : item.Duration() / 1000000;
            char text[32];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                          static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
            return text;
        }
        case kColumnArtist:
            return item.Artist();
        case kColumnAlbum:
            return item.Album();
        case kColumnTrack:
            return std::to_string(item.TrackNumber());
        case kColumnGenre:
            return item.Genre();
        case kColumnDescription:
            return item.Description();
        default:
            return {};
    }
}

bool CPlayList::SortByColumn(int column, bool ascending)
{
    if (DisplayedCount() == 0) return false;
    // The scan writes entries by index: it must not run while they change places.
    const bool scanning = IsScanRunning();
    StopMetadataScan();
    auto key = [column](const CPlayListItem& a, const CPlayListItem& b) -> int {
        switch (column) {
            case kColumnDuration:
                return a.Duration() < b.Duration() ? -1 : a.Duration() > b.Duration();
            case kColumnTrack:
                return a.TrackNumber() < b.TrackNumber() ? -1 : a.TrackNumber() > b.TrackNumber();
            case kColumnTitle:
                return NaturalCompare(a.Title(), b.Title());
            case kColumnArtist:
                return NaturalCompare(a.Artist(), b.Artist());
            case kColumnAlbum:
                return NaturalCompare(a.Album(), b.Album());
            case kColumnGenre:
                return NaturalCompare(a.Genre(), b.Genre());
            case kColumnDescription:
                return NaturalCompare(a.Description(), b.Description());
            default:
                return 0;
        }
    };
    {
        std::lock_guard lock(m_mutex);
        if (m_filterActive) {
            // A filtered view sorts its rows only; the main list keeps its order.
            std::stable_sort(m_filterRows.begin(), m_filterRows.end(), [&](int a, int b) {
                const int c = key(m_items[a], m_items[b]);
                return ascending ? c < 0 : c > 0;
            });
            m_filterSort = {column, ascending};
        } else {
            // Sorting positions and moving each entry once is far cheaper than swapping entries.
            std::vector<int> order(m_items.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const int c = key(m_items[a], m_items[b]);
                return ascending ? c < 0 : c > 0;
            });
            std::vector<CPlayListItem> sorted;
            sorted.reserve(m_items.size());
            for (int i : order) sorted.push_back(std::move(m_items[i]));
            m_items = std::move(sorted);
            m_mainSort = {column, ascending};
        }
    }
    FindCurrentEntry();
    InvalidateShuffle();
    if (scanning) StartMetadataScan();
    return true;
}

bool CPlayList::MoveRowsTo(std::vector<int> rows, int target)
{
    const int count = DisplayedCount();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() || (rows.size() == 1 && rows[0] == target)) return false;
    StopMetadataScan();
    {
        std::lock_guard lock(m_mutex);
        if (m_filterActive) {
            MoveToTarget(m_filterRows, rows, target);
            m_filterSort = {};
        } else {
            MoveToTarget(m_items, rows, target);
            m_mainSort = {};
        }
    }
    FindCurrentEntry();
    InvalidateShuffle();
    StartMetadataScan();
    return true;
}

int CPlayList::FindTitlePrefix(const std::string& typed, int start) const
{
    const int count = DisplayedCount();
    if (count == 0) return -1;
    start = std::clamp(start, 0, count - 1);
    const std::string prefix = FoldCase(typed);
    std::lock_guard lock(m_mutex);
    for (int k = 0; k < count; ++k) {
        const int row = (start + k) % count;
        const std::string& title = m_items[m_filterActive ? m_filterRows[row] : row].Title();
        // Only the start is folded: each letter of the title gives at least one byte of the folded
        // prefix and takes at most four.
        if (FoldCase(std::string_view(title).substr(0, 4 * prefix.size())).starts_with(prefix)) return row;
    }
    return -1;
}
