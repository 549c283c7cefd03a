// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "playlist/formats/playlist_entry.h"
#include "playlist/play_list_item.h"
#include "playlist/playlist_host.h"
#include "playlist/playlist_settings.h"

// The playlist model: the main list in play order, the rows a search filter shows, the current
// marker, the background metadata scan and the navigation rules of the main frame. Qt-free; the
// list control shows it and the main frame drives it through IPlaylistHost.
//
// Rows ("index") always mean the displayed list: the filtered rows while a search text is set,
// else the whole list. Each filtered row maps to its entry in the main list, so marking, playing
// and editing a filtered row acts on the real entry.
//
// Threads: everything runs on the user-interface thread except the scan workers, which read
// locations and write metadata fields only under m_mutex, and only to the entry they read.
class CPlayList {
public:
    explicit CPlayList(IPlaylistHost* host = nullptr);
    CPlayList(const CPlayList&) = delete;
    CPlayList& operator=(const CPlayList&) = delete;
    virtual ~CPlayList();  // stops the scan

    void SetHost(IPlaylistHost* host) { m_host = host; }
    void SetSettings(const PlaylistSettings& settings) { m_settings = settings; }
    const PlaylistSettings& Settings() const { return m_settings; }
    // Fixes the shuffle's random source (tests); otherwise it is seeded from std::random_device.
    void SeedShuffle(uint64_t seed)
    {
        m_random.seed(seed);
        m_seeded = true;
    }

    // --- Adding (always to the main list). AddItem neither starts the scan nor updates the count:
    // the batch operations below do both, after clearing a search filter.
    bool AddItem(const CPlayListItem& item);  // false when its extension is excluded
    // One batch: folders with their sub folders, playlist files imported, subtitle files skipped.
    int AddFiles(const std::vector<std::string>& paths);
    // The folder's files in natural order ("f2" before "f10"), then each sub folder's the same way.
    int AddFolder(const std::string& folder, bool recursive);
    bool AddUrl(const std::string& url);
    // The displayed row of the entry with this location, or -1.
    int RowOfLocation(const std::string& location) const;
    // Whether the whole list (a search filter aside) has an entry with this location.
    bool HasLocation(const std::string& location) const;
    // One row per address: the row of the entry with this location, added (a file, or a URL as
    // AddUrl does) when the list has none; a filter hiding it is cleared. -1 when it cannot be added.
    int ListLocation(const std::string& location, bool url);
    // Imports a playlist file of any supported format; returns the number of entries added, or -1
    // with `error` set when the file could not be read.
    int ImportPlaylist(const std::string& path, std::string* error = nullptr);
    // The row of the first of `added` entries that the last adding batch appended (adding clears a
    // search filter, so the rows "before adding" of a filtered view mean nothing); -1 for none.
    int FirstAddedRow(int added) const { return added > 0 ? DisplayedCount() - added : -1; }

    // --- Saving: the displayed entries (a search filter exports what it shows), or the whole list.
    bool ExportPlaylist(const std::string& path, std::string* error = nullptr) const;
    bool SaveWholeList(const std::string& path, std::string* error = nullptr);
    // Adds the entries of a whole list saved in the own format. A missing file adds nothing; a
    // damaged one adds nothing either and logs why (a half-read list would pass for the whole).
    bool LoadWholeList(const std::string& path);
    std::string Serialize() const;  // the own archive of the displayed list
    // Appends the entries of an own archive (marked as read); entries before an archive error stay.
    bool Deserialize(std::string_view archive, std::string* error = nullptr);

    // --- Displayed list
    int DisplayedCount() const;
    CPlayListItem ItemAt(int index) const;  // a copy; an empty item out of range
    int CurrentIndex() const;
    // Whether the row shows the entry with the current marker; cheap enough for every painted cell.
    bool IsCurrentRow(int row) const { return m_currentMain >= 0 && MainIndex(row) == m_currentMain; }
    void SetCurrentMarker(int index, bool on);
    // A row whose file was not found; cleared when its file plays again.
    void SetMissing(int index, bool on);
    bool IsMissingRow(int row) const;
    int MainIndex(int index) const;  // -1 out of range
    // What a playing stream reports of itself: a non-empty title and a duration > 0 (microseconds)
    // replace the row's, under the lock the metadata scan writes with; the host is told to redraw.
    void UpdateItemFromStream(int index, const std::string& title, int64_t durationUs);
    int MainCount() const;

    // --- Search filter: rows whose title contains the trimmed text, ignoring case.
    void SetFilter(const std::string& text);
    void ClearFilter();
    bool IsFiltered() const { return m_filterActive; }

    // --- Rows of the list control. Columns: "#", title, duration, artist, album, track, genre,
    // description. Sorting and moving a filtered view reorder its rows only; the main list keeps its
    // order. Each stops the metadata scan while entries change places.
    enum Column {
        kColumnNumber,
        kColumnTitle,
        kColumnDuration,
        kColumnArtist,
        kColumnAlbum,
        kColumnTrack,
        kColumnGenre,
        kColumnDescription,
        kColumnCount
    };
    std::string CellText(int row, int column) const;
    // Names in natural order ("ep2" before "ep10", case ignored), duration and track as numbers;
    // column 0 keeps the order. False on an empty list.
    bool SortByColumn(int column, bool ascending);
    // The rows become one block in their order; false when nothing moves.
    bool MoveRowsTo(std::vector<int> rows, int target);
    // The order the displayed rows are known to be in: the last sort's column (-1 for none) and
    // direction, until entries are added or moved.
    struct SortOrder {
        int column = -1;
        bool ascending = true;
    };
    SortOrder DisplayedSortOrder() const { return m_filterActive ? m_filterSort : m_mainSort; }
    // Type-ahead: the first row from `start` on (then from 0) whose title begins with `typed`, ignoring case.
    int FindTitlePrefix(const std::string& typed, int start) const;

    // --- Editing rows (stop the scan first and restart it afterwards).
    void RemoveRows(const std::vector<int>& rows);
    void ClearAll();

    // --- Metadata scan
    void StartMetadataScan();
    void StopMetadataScan();
    bool IsScanRunning() const { return !m_workers.empty(); }
    // While held, a scan asked for (or running) waits until the release starts it: a start's first
    // picture goes before reading the other entries.
    void HoldMetadataScan();
    void ReleaseMetadataScan();
    bool IsScanHeld() const { return m_scanHeld; }
    int ScanWorkerCount() const { return static_cast<int>(m_workers.size()); }

    // --- Navigation
    void PlayItemAt(int index);
    void PlayNext();
    void PlayPrevious();
    int RandomIndex();
    int NextIndexWrapped() const;
    void OnMediaEnded();
    bool PlayAdjacentFileInFolder(const std::string& currentPath, bool forward, bool wrap);

private:
    void ScanWorker();
    playlistParser_::ParseResult AddPlaylistEntries(const std::string& path);
    void AfterBatch(int displayedBefore);
    void RebuildFilter();
    void InvalidateShuffle() { m_shuffleBag.clear(); }
    void FindCurrentEntry();  // after entries changed places
    std::vector<playlistParser_::PlaylistEntry> Entries(bool displayedOnly) const;

    IPlaylistHost* m_host;
    PlaylistSettings m_settings;

    std::vector<CPlayListItem> m_items;  // main list, play order
    int m_currentMain = -1;              // main-list index of the entry with the current marker
    SortOrder m_mainSort;                // order of m_items
    SortOrder m_filterSort;              // order of m_filterRows
    std::vector<int> m_filterRows;       // main-list indexes of the filtered rows
    bool m_filterActive = false;
    std::string m_filterText;

    // Guards the fields of m_items's entries and the vector itself while scan workers run.
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_abort{false};
    std::atomic<size_t> m_nextScanIndex{0};
    bool m_scanNetwork = false;  // settings copy for the workers
    bool m_scanHeld = false;     // see HoldMetadataScan (the owner's thread only, as Start and Stop)
    bool m_scanWanted = false;   // a scan was asked for while held

    std::mt19937_64 m_random;
    bool m_seeded = false;
    std::vector<int> m_shuffleBag;  // rows still to play in this shuffle cycle, next at the back
    int m_shuffleCount = -1;        // displayed count the bag was made for
};
