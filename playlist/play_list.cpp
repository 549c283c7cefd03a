// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/play_list.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "playlist/case_fold.h"
#include "playlist/formats/playlist_formats.h"
#include "playlist/formats/plml_format.h"
#include "playlist/formats/text_codec.h"
#include "playlist/media_extensions.h"
#include "playlist/natural_order.h"
#include "playlist/playlist_file.h"

using playlistParser_::PlaylistEntry;

namespace {

// Holds the entries in a main vector, plus a list of main indexes while a title filter is active;
// row arguments are displayed rows, and MainIndex maps them. Adding files, folders, URLs or
// playlists runs as a batch. Each batch clears the filter and stops the metadata scan, then adds
// the entries. AfterBatch then reports a changed displayed count to the host and restarts the
// scan. The current entry is kept twice, as a flag on one item and as its main index
// m_currentMain. Saving turns items into parser entries for the playlist writers.
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

CPlayList::CPlayList(IPlaylistHost* host) : m_host(host) {}

CPlayList::~CPlayList()
{
    // Stops the metadata scan before the members are destroyed.
    StopMetadataScan();
}

// ---------------------------------------------------------------- adding

bool CPlayList::AddItem(const CPlayListItem& item)
{
    // Excluded extensions are refused before the lock is taken, so a batch's count never includes
    // them.
    if (ExtensionInList(item.Location(), m_settings.excludeExtList)) return false;
    std::lock_guard lock(m_mutex);
    m_items.push_back(item);
    // The appended copy loses any current flag it carried, so adding cannot create a second marked
    // entry.
    m_items.back().SetCurrent(false);
    m_mainSort = {};  // appended out of order
    InvalidateShuffle();
    return true;
}

// The files of a folder in natural order, then its sub folders one after the other in the same
// order: the order a file manager shows, whatever order the file system lists them in.
static void AddFolderFiles(CPlayList& list, const std::filesystem::path& folder, bool recursive,
                           const std::string& subtitleFilter)
{
    namespace fs = std::filesystem;
    // Names are gathered first and sorted, so entries arrive in natural order. A listing error
    // ends the loop and keeps what was already read.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (name.starts_with('.')) continue;  // hidden files and folders
        if (it->is_directory(typeError)) {
            // Linked folders are not followed: a link back up would recurse for ever.
            if (recursive && !it->is_symlink(typeError)) folders.push_back(name);
            continue;
        }
        if (name.find('.') != std::string::npos && ExtensionInList(name, subtitleFilter)) continue;
        if (!IsMediaOrPlaylistName(name)) continue;  // readme.txt, cover.jpg and the like
        files.push_back(name);
    }
    std::sort(files.begin(), files.end(), NaturalLess());
    std::sort(folders.begin(), folders.end(), NaturalLess());
    for (const std::string& name : files) list.AddItem(CPlayListItem::ForLocation((folder / name).string()));
    // Sub folders are visited depth first, each after all files of the folder above.
    for (const std::string& name : folders) AddFolderFiles(list, folder / name, recursive, subtitleFilter);
}

void CPlayList::AfterBatch(int displayedBefore)
{
    // The host hears of a change only when the displayed count differs. The scan restarts after
    // every batch, even when nothing was added.
    if (m_host && DisplayedCount() != displayedBefore) m_host->DisplayedCountChanged(DisplayedCount());
    StartMetadataScan();
}

int CPlayList::AddFiles(const std::vector<std::string>& paths)
{
    ClearFilter();
    StopMetadataScan();
    const int before = DisplayedCount();
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            AddFolderFiles(*this, path, true, m_settings.subtitleSearchFilter);
        } else if (IsPlaylistFile(path)) {
            // Entries parsed before an error are still added; the error is only logged.
            if (const playlistParser_::ParseResult r = AddPlaylistEntries(path); !r.error.empty())
                av_log(nullptr, AV_LOG_ERROR, "%s\n", r.error.c_str());
        } else if (!ExtensionInList(path, m_settings.subtitleSearchFilter)) {
            // Subtitle files are the main frame's to load, not entries.
            AddItem(CPlayListItem::ForLocation(path));
        }
    }
    // Because the filter was cleared first, the growth of the displayed count equals the number of
    // new main entries.
    const int added = DisplayedCount() - before;
    AfterBatch(before);
    return added;
}

playlistParser_::ParseResult CPlayList::AddPlaylistEntries(const std::string& path)
{
    playlistParser_::ParseResult r = ReadPlaylistFile(path);
    // Entries of the own format carry their metadata already.
    const playlistParser_::PlaylistFormat* format = playlistParser_::FormatForPath(path);
    // Only PLML entries are marked as read; entries from other formats are left for the metadata
    // scan.
    const bool own = format && format->name == "PLML";
    for (const PlaylistEntry& e : r.entries) {
        CPlayListItem item = CPlayListItem::FromEntry(e);
        item.SetMetadataRead(own);
        AddItem(item);
    }
    return r;
}

int CPlayList::ImportPlaylist(const std::string& path, std::string* error)
{
    // Refused before the filter is cleared, so a bad path leaves the view as it was.
    if (!IsPlaylistFile(path) || !std::filesystem::exists(path)) {
        if (error) *error = "cannot open playlist " + path;
        return -1;
    }
    ClearFilter();
    StopMetadataScan();
    const int before = DisplayedCount();
    const playlistParser_::ParseResult r = AddPlaylistEntries(path);
    const int added = DisplayedCount() - before;
    AfterBatch(before);
    // A failed parse returns -1, although entries parsed before the failure were already added and
    // announced by AfterBatch.
    if (!r.ok) {
        if (error) *error = r.error;
        av_log(nullptr, AV_LOG_ERROR, "%s\n", r.error.c_str());
        return -1;
    }
    if (!r.error.empty())  // an archive error after some entries
        av_log(nullptr, AV_LOG_ERROR, "%s\n", r.error.c_str());
    return added;
}

int CPlayList::AddFolder(const std::string& folder, bool recursive)
{
    ClearFilter();
    StopMetadataScan();
    const int before = DisplayedCount();
    AddFolderFiles(*this, folder, recursive, m_settings.subtitleSearchFilter);
    const int added = DisplayedCount() - before;
    AfterBatch(before);
    return added;
}

bool CPlayList::AddUrl(const std::string& url)
{
    ClearFilter();
    StopMetadataScan();
    const int before = DisplayedCount();
    CPlayListItem item;
    item.SetLocation(url);
    // The URL serves as the title until UpdateItemFromStream supplies one.
    item.SetTitle(url);
    const bool added = AddItem(item);
    AfterBatch(before);
    return added;
}

int CPlayList::RowOfLocation(const std::string& location) const
{
    std::lock_guard lock(m_mutex);
    // With a filter, only displayed rows are searched, so a hidden entry gives -1; ListLocation
    // then clears the filter and searches again.
    if (m_filterActive) {
        for (size_t row = 0; row < m_filterRows.size(); ++row)
            if (m_items[m_filterRows[row]].Location() == location) return static_cast<int>(row);
        return -1;
    }
    for (size_t row = 0; row < m_items.size(); ++row)
        if (m_items[row].Location() == location) return static_cast<int>(row);
    return -1;
}

bool CPlayList::HasLocation(const std::string& location) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const CPlayListItem& item) { return item.Location() == location; });
}

int CPlayList::ListLocation(const std::string& location, bool url)
{
    if (const int row = RowOfLocation(location); row >= 0) return row;
    ClearFilter();  // a filter may hide the entry
    if (const int row = RowOfLocation(location); row >= 0) return row;
    // A folder or playlist that adds several entries gives no single row and returns -1, and so
    // does a refused entry.
    const int added = url ? (AddUrl(location) ? 1 : 0) : AddFiles({location});
    return added == 1 ? FirstAddedRow(1) : -1;
}

// ---------------------------------------------------------------- saving

std::vector<PlaylistEntry> CPlayList::Entries(bool displayedOnly) const
{
    std::lock_guard lock(m_mutex);
    std::vector<PlaylistEntry> entries;
    // Only exporting and Serialize pass true; SaveWholeList clears the filter and takes every
    // item.
    if (displayedOnly && m_filterActive) {
        for (int main : m_filterRows) entries.push_back(m_items[main].ToEntry());
    } else {
        for (const CPlayListItem& item : m_items) entries.push_back(item.ToEntry());
    }
    return entries;
}

bool CPlayList::ExportPlaylist(const std::string& path, std::string* error) const
{
    return WritePlaylistFile(path, Entries(true), error);
}

bool CPlayList::SaveWholeList(const std::string& path, std::string* error)
{
    ClearFilter();
    return WritePlaylistFile(path, Entries(false), error);
}

bool CPlayList::LoadWholeList(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string archive((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const playlistParser_::ParseResult r = playlistParser_::ReadPlml(archive);
    // Any error, even one after some entries, rejects the whole file before the list is touched,
    // so the list starts empty rather than half loaded.
    if (!r.ok || !r.error.empty() || file.bad()) {
        av_log(nullptr, AV_LOG_ERROR, "The saved playlist %s is damaged (%s); the playlist starts empty.\n",
               path.c_str(), r.error.empty() ? "read error" : r.error.c_str());
        return false;
    }
    ClearFilter();
    StopMetadataScan();
    const int before = DisplayedCount();
    for (const PlaylistEntry& e : r.entries) {
        CPlayListItem item = CPlayListItem::FromEntry(e);
        item.SetMetadataRead(true);
        AddItem(item);
    }
    AfterBatch(before);
    return true;
}

std::string CPlayList::Serialize() const
{
    return playlistParser_::WritePlml(Entries(true));
}

bool CPlayList::Deserialize(std::string_view archive, std::string* error)
{
    ClearFilter();
    // Unlike LoadWholeList, entries read before an error are kept, and the result tells only
    // whether parsing succeeded. The scan is neither stopped nor restarted, and the host gets no
    // count change.
    const playlistParser_::ParseResult r = playlistParser_::ReadPlml(archive);
    for (const PlaylistEntry& e : r.entries) {
        CPlayListItem item = CPlayListItem::FromEntry(e);
        item.SetMetadataRead(true);
        AddItem(item);
    }
    if (!r.error.empty()) {
        av_log(nullptr, AV_LOG_ERROR, "%s\n", r.error.c_str());
        if (error) *error = r.error;
    }
    return r.ok;
}

// ---------------------------------------------------------------- displayed list

int CPlayList::DisplayedCount() const
{
    return static_cast<int>(m_filterActive ? m_filterRows.size() : m_items.size());
}

int CPlayList::MainCount() const
{
    return static_cast<int>(m_items.size());
}

int CPlayList::MainIndex(int index) const
{
    if (index < 0 || index >= DisplayedCount()) return -1;
    // Example: with filter rows {2, 5, 9}, displayed row 1 maps to main index 5, and row 3 is out
    // of range and gives -1.
    return m_filterActive ? m_filterRows[index] : index;
}

void CPlayList::UpdateItemFromStream(int index, const std::string& title, int64_t durationUs)
{
    const int main = MainIndex(index);
    // Out-of-range rows and calls with nothing to set are ignored. The host is told the main
    // index, not the displayed row.
    if (main < 0 || (title.empty() && durationUs <= 0)) return;
    {
        std::lock_guard lock(m_mutex);
        CPlayListItem& item = m_items[main];
        if (!title.empty()) item.SetTitle(title);
        if (durationUs > 0) item.SetDuration(durationUs);
    }
    if (m_host) m_host->MetadataUpdated(main);
}

CPlayListItem CPlayList::ItemAt(int index) const
{
    const int main = MainIndex(index);
    if (main < 0) return {};
    std::lock_guard lock(m_mutex);
    return m_items[main];
}

int CPlayList::CurrentIndex() const
{
    // The current entry may be hidden by the filter, which gives -1 even though m_currentMain is
    // set.
    if (m_currentMain < 0 || !m_filterActive) return m_currentMain;
    const auto it = std::find(m_filterRows.begin(), m_filterRows.end(), m_currentMain);
    return it == m_filterRows.end() ? -1 : static_cast<int>(it - m_filterRows.begin());
}

void CPlayList::SetCurrentMarker(int index, bool on)
{
    const int main = MainIndex(index);
    if (main < 0) return;
    std::lock_guard lock(m_mutex);
    if (on && m_currentMain >= 0) m_items[m_currentMain].SetCurrent(false);  // at most one entry has it
    m_items[main].SetCurrent(on);
    // Clearing the marker on a row that is not current leaves m_currentMain alone.
    if (on)
        m_currentMain = main;
    else if (main == m_currentMain)
        m_currentMain = -1;
}

void CPlayList::SetMissing(int index, bool on)
{
    const int main = MainIndex(index);
    if (main < 0) return;
    std::lock_guard lock(m_mutex);
    m_items[main].SetMissing(on);
}

bool CPlayList::IsMissingRow(int row) const
{
    const int main = MainIndex(row);
    if (main < 0) return false;
    std::lock_guard lock(m_mutex);
    return m_items[main].IsMissing();
}

void CPlayList::FindCurrentEntry()
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_items.begin(), m_items.end(), [](const CPlayListItem& i) { return i.IsCurrent(); });
    // Rebuilds m_currentMain from the item flags, since erasing items shifts main indexes.
    m_currentMain = it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// ---------------------------------------------------------------- filter and editing

void CPlayList::SetFilter(const std::string& text)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) {
        if (m_filterActive) {
            m_filterActive = false;
            m_filterRows.clear();
            m_filterText.clear();
            InvalidateShuffle();
            if (m_host) m_host->DisplayedCountChanged(DisplayedCount());
        }
        return;
    }
    // Filtering is a case-folded substring match on titles; the text is folded once here and each
    // title in RebuildFilter.
    m_filterText = FoldCase(trimmed);
    m_filterActive = true;
    RebuildFilter();
    if (m_host) m_host->DisplayedCountChanged(DisplayedCount());
}

void CPlayList::ClearFilter()
{
    // FilterCleared is sent only when a filter was actually on.
    if (!m_filterActive) return;
    SetFilter("");
    if (m_host) m_host->FilterCleared();
}

void CPlayList::RebuildFilter()
{
    std::lock_guard lock(m_mutex);
    m_filterRows.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (FoldCase(m_items[i].Title()).find(m_filterText) != std::string::npos)
            m_filterRows.push_back(static_cast<int>(i));
    }
    m_filterSort = m_mainSort;  // a subset in main-list order
    InvalidateShuffle();
}

void CPlayList::RemoveRows(const std::vector<int>& rows)
{
    StopMetadataScan();
    const int before = DisplayedCount();
    std::vector<int> mains;
    for (int row : rows) {
        if (const int main = MainIndex(row); main >= 0) mains.push_back(main);
    }
    // Erasing from the highest index down keeps the indexes still to go valid. Duplicates collapse
    // into one erase, so rows {1, 4, 1} become mains {4, 1}.
    std::sort(mains.begin(), mains.end(), std::greater<>());
    mains.erase(std::unique(mains.begin(), mains.end()), mains.end());
    {
        std::lock_guard lock(m_mutex);
        for (int main : mains) m_items.erase(m_items.begin() + main);
    }
    // Removal may take the current entry, which leaves m_currentMain at -1.
    FindCurrentEntry();
    if (m_filterActive) RebuildFilter();
    InvalidateShuffle();
    // AfterBatch compares against the count taken before the removal.
    AfterBatch(before);
}

void CPlayList::ClearAll()
{
    StopMetadataScan();
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }
    m_currentMain = -1;
    m_mainSort = m_filterSort = {};
    const bool wasFiltered = m_filterActive;
    m_filterActive = false;
    m_filterRows.clear();
    m_filterText.clear();
    InvalidateShuffle();
    if (m_host) {
        if (wasFiltered) m_host->FilterCleared();
        // The host always receives the count of 0, even when the list was already empty.
        m_host->DisplayedCountChanged(0);
    }
}
