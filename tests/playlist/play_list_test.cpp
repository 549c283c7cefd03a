// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist model: adding, the search filter's row mapping, the own archive and navigation.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fake_playlist_host.h"
#include "playlist/natural_order.h"
#include "playlist/play_list.h"
#include "playlist/playlist_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders and a one-byte file, so the path exists as a regular file.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Sets a title only when one is given; otherwise the item keeps the title ForLocation gives it,
// the file name in the tests below.
CPlayListItem Item(const std::string& location, const std::string& title = "")
{
    CPlayListItem item = CPlayListItem::ForLocation(location);
    if (!title.empty()) item.SetTitle(title);
    return item;
}

// Row i holds "/m/i.mp3", so a row number also names its file.
void Fill(CPlayList& list, int count)
{
    for (int i = 0; i < count; ++i) list.AddItem(Item("/m/" + std::to_string(i) + ".mp3"));
}

// -100 means nothing was opened, kept apart from the -1 row reported for files played from outside
// the list.
int OpenedRow(const FakePlaylistHost& host)
{
    return host.openedRows.empty() ? -100 : host.openedRows.back();
}

}  // namespace

TEST(PlayListTest, ItemMoveEmptiesTheSource)
{
    CPlayListItem a = Item("/m/a.mp3", "A");
    a.SetDuration(5);
    CPlayListItem b(std::move(a));
    EXPECT_EQ(b.Title(), "A");
    EXPECT_EQ(b.Duration(), 5);
    // The moved-from item is left empty: no location and a duration of 0.
    EXPECT_TRUE(a.Location().empty());
    EXPECT_EQ(a.Duration(), 0);
}

TEST(PlayListTest, AddingHonoursTheExtensionLists)
{
    const std::string dir = pelmora_test::MakeTempDir();
    Touch(dir + "/a.mkv");
    Touch(dir + "/a.srt");
    Touch(dir + "/notes.TXT");
    Touch(dir + "/noext");
    Touch(dir + "/sub/b.mp3");
    // Regression: a folder's readme, cover and hidden files were listed as entries.
    Touch(dir + "/readme.md");
    Touch(dir + "/cover.jpeg");
    Touch(dir + "/.hidden.mkv");
    Touch(dir + "/.cache/c.mkv");
    std::ofstream(dir + "/list.m3u") << "#EXTM3U\nrel/c.ogg\nd.txt\n";

    FakePlaylistHost host;
    CPlayList list(&host);
    PlaylistSettings settings;
    // Excluded extensions are matched without case, since notes.TXT is left out by "txt".
    settings.excludeExtList = "db,txt,jpg";
    list.SetSettings(settings);

    EXPECT_FALSE(list.AddItem(Item("/m/x.jpg")));
    // A name without an extension is accepted: only the exclude list refuses an item here.
    EXPECT_TRUE(list.AddItem(Item("/m/no_dot_here")));
    // Only a.mkv and list.m3u count. The subtitle, text, readme, cover, extension-less and hidden
    // entries are skipped, and so is the hidden folder.
    EXPECT_EQ(list.AddFolder(dir, false), 2);  // a.mkv, list.m3u: media and playlists, not hidden
    list.ClearAll();
    // lastCount is the count the host was last told: 0 after ClearAll.
    EXPECT_EQ(host.lastCount, 0);
    EXPECT_EQ(list.AddFolder(dir, true), 3);  // and sub/b.mp3
    list.ClearAll();

    // list.m3u expands to rel/c.ogg and d.txt, and d.txt is then excluded; a.srt is skipped and
    // a.mkv is added, giving 2.
    EXPECT_EQ(list.AddFiles({dir + "/list.m3u", dir + "/a.srt", dir + "/a.mkv"}), 2);
    EXPECT_EQ(list.ItemAt(0).Location(), dir + "/rel/c.ogg");  // resolved against the playlist's folder
    EXPECT_EQ(list.ItemAt(1).Title(), "a.mkv");
    EXPECT_EQ(host.lastCount, 2);
    EXPECT_TRUE(list.AddUrl("http://h/stream"));
    EXPECT_EQ(list.ItemAt(2).Title(), "http://h/stream");
    // Adding starts the metadata scan, so it is stopped before the folder is deleted and no worker
    // still reads from it.
    list.StopMetadataScan();
    fs::remove_all(dir);
}

// Regression: with a search filter active, rows were filter copies, so playing "count before adding"
// hit the wrong row, the current marker landed on a copy and the close-time save lost entries.
// Regression: opening an address again added an identical row each time (a failed one on every
// retry); a file opened from outside the list was not listed at all.
TEST(PlayListTest, OneRowPerAddressAndMissingRows)
{
    const std::string dir = pelmora_test::MakeTempDir();
    Touch(dir + "/a.mkv");
    FakePlaylistHost host;
    CPlayList list(&host);
    // ListLocation returns the row of the address, adding a row only when the address is not
    // listed yet.
    EXPECT_EQ(list.ListLocation("http://h/live", true), 0);
    EXPECT_EQ(list.ListLocation(dir + "/a.mkv", false), 1);
    EXPECT_EQ(list.ListLocation("http://h/live", true), 0);
    EXPECT_EQ(list.ListLocation(dir + "/a.mkv", false), 1);
    EXPECT_EQ(list.MainCount(), 2);
    list.SetFilter("nothing");
    // A filter that hides the entry is cleared, so the returned row is a row of the main list.
    EXPECT_EQ(list.ListLocation(dir + "/a.mkv", false), 1) << "a filter hiding the entry is cleared";
    EXPECT_FALSE(list.IsFiltered());
    EXPECT_EQ(list.MainCount(), 2);
    // -1 means the address has no row.
    EXPECT_EQ(list.RowOfLocation("http://h/other"), -1);

    EXPECT_FALSE(list.IsMissingRow(1));
    // SetMissing marks just that row; row 0 stays unmarked.
    list.SetMissing(1, true);
    EXPECT_TRUE(list.IsMissingRow(1));
    EXPECT_FALSE(list.IsMissingRow(0));
    list.StopMetadataScan();
    fs::remove_all(dir);
}

TEST(PlayListTest, FilteredRowsMapToTheMainList)
{
    FakePlaylistHost host;
    CPlayList list(&host);
    for (int i = 0; i < 10; ++i)
        list.AddItem(Item("/m/" + std::to_string(i) + ".mp3", (i % 3 == 0 ? "Song " : "Other ") + std::to_string(i)));
    // The filter text is trimmed and matched without case, keeping titles 0, 3, 6 and 9.
    list.SetFilter("  song ");
    ASSERT_EQ(list.DisplayedCount(), 4);  // 0, 3, 6, 9
    // Regression: filtered rows were numbered 1, 2, ... instead of keeping their own position.
    EXPECT_EQ(list.CellText(2, CPlayList::kColumnNumber), "7");
    list.PlayItemAt(2);
    EXPECT_EQ(host.opened.back(), "/m/6.mp3");
    // CurrentIndex counts displayed rows: 2 under the filter, 6 once the filter is cleared.
    EXPECT_EQ(list.CurrentIndex(), 2);

    const std::string dir = pelmora_test::MakeTempDir();
    // Export writes only the shown rows (4), while SaveWholeList below writes all 11 entries
    // despite the filter.
    EXPECT_TRUE(list.ExportPlaylist(dir + "/shown.m3u"));
    EXPECT_EQ(ReadPlaylistFile(dir + "/shown.m3u").entries.size(), 4u);

    list.SetFilter("");
    EXPECT_EQ(list.CurrentIndex(), 6);
    EXPECT_TRUE(list.ItemAt(6).IsCurrent());

    list.SetFilter("nothing matches");
    EXPECT_EQ(list.DisplayedCount(), 0);
    // When the filter hides the current entry, CurrentIndex is -1.
    EXPECT_EQ(list.CurrentIndex(), -1);
    list.SetFilter("song");
    const int before = list.MainCount();
    Touch(dir + "/new.mp3");
    list.AddFiles({dir + "/new.mp3"});  // clears the filter first
    EXPECT_EQ(host.filterCleared, 1);
    EXPECT_FALSE(list.IsFiltered());
    // With the filter cleared, row before (10) is the newly added entry.
    list.PlayItemAt(before);
    EXPECT_EQ(host.opened.back(), dir + "/new.mp3");
    list.SetFilter("song");
    EXPECT_TRUE(list.SaveWholeList(dir + "/all.plml"));
    EXPECT_EQ(ReadPlaylistFile(dir + "/all.plml").entries.size(), 11u);
    list.StopMetadataScan();
    fs::remove_all(dir);
}

// Regression: with a filter active the frame played row "count before adding" of the filtered view;
// dropped items were added one batch (and one scan restart) per item.
TEST(PlayListTest, DroppedItemsAreOneBatchAndTheFirstNewRowIsKnownUnderAFilter)
{
    const std::string dir = pelmora_test::MakeTempDir();
    Touch(dir + "/x.mkv");
    Touch(dir + "/y.mkv");
    Touch(dir + "/folder/f2.mp3");
    Touch(dir + "/folder/f1.mp3");
    std::ofstream(dir + "/list.m3u") << "#EXTM3U\nz.ogg\n";
    FakePlaylistHost host;
    CPlayList list(&host);
    for (int i = 0; i < 6; ++i) list.AddItem(Item("/m/" + std::to_string(i) + ".mp3", "Old " + std::to_string(i)));
    list.SetFilter("old 5");
    ASSERT_EQ(list.DisplayedCount(), 1);
    host.Reset();

    // x.mkv, the folder's f1 and f2 in natural order, z.ogg from list.m3u (not checked on disk)
    // and y.mkv: 5 entries in the order given.
    const int added = list.AddFiles({dir + "/x.mkv", dir + "/folder", dir + "/list.m3u", dir + "/y.mkv"});
    EXPECT_EQ(added, 5);
    EXPECT_EQ(host.filterCleared, 1);
    // One change for clearing the filter and one for the whole batch, not one per item.
    EXPECT_EQ(host.countChanges, 2);  // the whole list shown, then the one batch
    EXPECT_TRUE(list.IsScanRunning());
    // FirstAddedRow gives the first new main row, here the old count of 6; with 0 added it gives
    // -1.
    ASSERT_EQ(list.FirstAddedRow(added), 6);
    list.PlayItemAt(list.FirstAddedRow(added));
    EXPECT_EQ(host.opened.back(), dir + "/x.mkv");
    const char* expected[] = {"x.mkv", "f1.mp3", "f2.mp3", "z.ogg", "y.mkv"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.ItemAt(6 + i).Title(), expected[i]);
    EXPECT_EQ(list.FirstAddedRow(0), -1);
    list.StopMetadataScan();
    fs::remove_all(dir);
}

// Regression: folders were added in the file system's order (f3, f2, f1 on Linux), sub folders mixed in.
TEST(PlayListTest, FoldersAddTheirFilesInNaturalOrderThenTheirSubFolders)
{
    const std::string dir = pelmora_test::MakeTempDir();
    for (const char* name :
         {"f10.mkv", "f2.mkv", "F1.mkv", "b/f3.mkv", "A/f20.mkv", "A/f9.mkv", "a2/x.mkv", "b/deeper/y.mkv", "f11.srt"})
        Touch(dir + "/" + name);
    CPlayList list;
    // f11.srt is not media, so 8 of the 9 files are added.
    EXPECT_EQ(list.AddFolder(dir, true), 8);
    std::string order;
    for (int i = 0; i < list.DisplayedCount(); ++i) order += list.ItemAt(i).Location().substr(dir.size() + 1) + " ";
    // Each folder's own files come first in natural order ignoring case (F1, f2, f10), then its
    // sub folders in the same order (A, a2, b), each handled the same way.
    EXPECT_EQ(order, "F1.mkv f2.mkv f10.mkv A/f9.mkv A/f20.mkv a2/x.mkv b/f3.mkv b/deeper/y.mkv ");
    list.StopMetadataScan();
    fs::remove_all(dir);
}

// Regression: the filter and type-ahead ignored the case of ASCII letters only.
TEST(PlayListTest, FilterAndTypeAheadIgnoreCaseInEveryScript)
{
    CPlayList list;
    const char* titles[] = {"Éclair", "ЖУК и Муха", "ΟΔΥΣΣΕΑΣ", "Straße", "plain"};
    for (int i = 0; i < 5; ++i) list.AddItem(Item("/m/" + std::to_string(i) + ".mp3", titles[i]));
    struct Case {
        const char* text;
        int row;  // the one row the filter keeps, and the row type-ahead finds from row 0
        bool prefix;
    };
    // Each case keeps exactly one row. "ας" must match the capital ΑΣ at the end of the title, and
    // "STRAẞE" must match "Straße".
    const Case cases[] = {
        {"éCL", 0, true},      {"жук", 1, true},   {"МУХА", 1, false},
        {"οδυσσεας", 2, true}, {"ας", 2, false},  // final sigma
        {"STRAẞE", 3, true},   {"PLAIN", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        list.SetFilter(c.text);
        ASSERT_EQ(list.DisplayedCount(), c.row < 0 ? 0 : 1);
        if (c.row >= 0) {
            EXPECT_EQ(list.MainIndex(0), c.row);
        }
        list.SetFilter("");
        // Type-ahead matches only the start of a title, so text inside a title ("МУХА", "ας")
        // gives -1 while the filter still finds the row.
        EXPECT_EQ(list.FindTitlePrefix(c.text, 0), c.prefix ? c.row : -1);
    }
}

TEST(PlayListTest, TheSortOrderHoldsUntilEntriesAreAddedOrMoved)
{
    CPlayList list;
    Fill(list, 4);
    // Column -1 means the shown rows are in no sort order.
    EXPECT_EQ(list.DisplayedSortOrder().column, -1);
    ASSERT_TRUE(list.SortByColumn(CPlayList::kColumnTitle, false));
    EXPECT_EQ(list.DisplayedSortOrder().column, CPlayList::kColumnTitle);
    EXPECT_FALSE(list.DisplayedSortOrder().ascending);
    list.SetFilter("1");  // a subset keeps the order
    EXPECT_EQ(list.DisplayedSortOrder().column, CPlayList::kColumnTitle);
    list.SetFilter("");
    list.RemoveRows({0});
    EXPECT_EQ(list.DisplayedSortOrder().column, CPlayList::kColumnTitle);
    list.AddItem(Item("/m/late.mp3"));
    // Adding an entry drops the sort order, and so does moving one (below); filtering and removing
    // keep it.
    EXPECT_EQ(list.DisplayedSortOrder().column, -1);
    ASSERT_TRUE(list.SortByColumn(CPlayList::kColumnDuration, true));
    ASSERT_TRUE(list.MoveRowsTo({0}, 2));
    EXPECT_EQ(list.DisplayedSortOrder().column, -1);
    list.StopMetadataScan();
}

// The current entry is remembered, not searched for: it follows its entry through sorting,
// moving, deleting and filtering.
TEST(PlayListTest, TheCurrentEntryFollowsItsEntry)
{
    CPlayList list;
    const char* titles[] = {"d", "b", "a", "c"};
    for (int i = 0; i < 4; ++i) list.AddItem(Item("/m/" + std::to_string(i) + ".mp3", titles[i]));
    list.PlayItemAt(1);  // "b"
    auto current = [&] {
        const int row = list.CurrentIndex();
        for (int r = 0; r < list.DisplayedCount(); ++r) EXPECT_EQ(list.IsCurrentRow(r), r == row) << r;
        return row < 0 ? std::string("none") : list.ItemAt(row).Title();
    };
    EXPECT_EQ(current(), "b");
    // Sorted ascending the titles are a b c d, with the current "b" on row 1.
    list.SortByColumn(CPlayList::kColumnTitle, true);
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(current(), "b");
    // Moving b to row 3 gives a c d b; removing row 0 then gives c d b, with b on row 2.
    list.MoveRowsTo({1}, 3);
    EXPECT_EQ(list.CurrentIndex(), 3);
    list.RemoveRows({0});
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(current(), "b");
    list.SetFilter("b");
    EXPECT_EQ(list.CurrentIndex(), 0);
    // Under the filter "c" the current entry is hidden, so no row is current.
    list.SetFilter("c");
    EXPECT_EQ(current(), "none");
    list.SetFilter("");
    // The marker moves to row 0 and the old current entry loses it.
    list.SetCurrentMarker(0, true);  // moves the marker: one entry at most
    EXPECT_EQ(current(), list.ItemAt(0).Title());
    list.RemoveRows({0});
    // Removing the current entry leaves no current entry.
    EXPECT_EQ(current(), "none");
    list.StopMetadataScan();
}

TEST(PlayListTest, OwnArchiveRoundTripAndExclusionOnLoad)
{
    CPlayList list;
    CPlayListItem a = Item("/m/a.mp3", "A");
    a.SetArtist("Ar");
    a.SetGenre("G");
    a.SetDescription("D");
    a.SetTrackNumber(4);
    a.SetDuration(12'000'000);
    list.AddItem(a);
    list.AddItem(Item("/m/b.jpg", "B"));
    const std::string archive = list.Serialize();

    CPlayList loaded;
    PlaylistSettings settings;
    // The exclude list also applies when loading, so b.jpg is dropped and only A remains.
    settings.excludeExtList = "jpg";
    loaded.SetSettings(settings);
    ASSERT_TRUE(loaded.Deserialize(archive));
    ASSERT_EQ(loaded.MainCount(), 1);
    const CPlayListItem item = loaded.ItemAt(0);
    EXPECT_EQ(item.Title(), "A");
    EXPECT_EQ(item.Genre(), "G");
    EXPECT_EQ(item.Description(), "D");
    EXPECT_EQ(item.TrackNumber(), 4);
    EXPECT_EQ(item.Duration(), 12'000'000);
    // Loaded entries count as read, so the metadata scan does not read them again.
    EXPECT_TRUE(item.IsMetadataRead());

    CPlayList other;
    // A truncated archive fails, and the list stays empty.
    EXPECT_FALSE(other.Deserialize(archive.substr(0, 10)));
    EXPECT_EQ(other.MainCount(), 0);
}

namespace {

// Filled by RecordErrors during a load and cleared before each one.
std::string g_logged;  // lines of av_log at error level

void RecordErrors(void*, int level, const char* format, va_list args)
{
    // av_log levels grow as severity falls, so anything above AV_LOG_ERROR (warnings, info) is
    // skipped. vsnprintf cuts each line to 511 characters.
    if (level > AV_LOG_ERROR) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    g_logged += line;
}

}  // namespace

TEST(PlayListTest, TheWholeListIsSavedAndLoadedAndADamagedFileLoadsNothing)
{
    const std::string dir = pelmora_test::MakeTempDir();
    CPlayList list;
    Fill(list, 3);
    // The filter does not limit SaveWholeList: all 3 entries are saved.
    list.SetFilter("1");
    ASSERT_TRUE(list.SaveWholeList(dir + "/Playlist.plml"));

    CPlayList loaded;
    EXPECT_FALSE(loaded.LoadWholeList(dir + "/missing.plml"));
    ASSERT_TRUE(loaded.LoadWholeList(dir + "/Playlist.plml"));
    ASSERT_EQ(loaded.MainCount(), 3);
    EXPECT_EQ(loaded.ItemAt(2).Location(), "/m/2.mp3");
    EXPECT_TRUE(loaded.ItemAt(2).IsMetadataRead());

    // Cut short: the entries before the damage would pass for the whole list.
    std::ifstream in(dir + "/Playlist.plml", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two damaged files: the saved file without its last 5 bytes, and plain text.
    for (const std::string& damaged : {whole.substr(0, whole.size() - 5), std::string("garbage")}) {
        std::ofstream(dir + "/damaged.plml", std::ios::binary | std::ios::trunc) << damaged;
        g_logged.clear();
        // The callback is installed only around the load, so only errors from that load are
        // collected.
        av_log_set_callback(RecordErrors);
        CPlayList other;
        EXPECT_FALSE(other.LoadWholeList(dir + "/damaged.plml"));
        av_log_set_callback(av_log_default_callback);
        EXPECT_EQ(other.MainCount(), 0);
        // The logged error must name the damaged file.
        EXPECT_NE(g_logged.find("damaged.plml"), std::string::npos) << g_logged;
    }
    loaded.StopMetadataScan();
    fs::remove_all(dir);
}

enum class Action { Next, Previous, Ended };

struct NavCase {
    const char* name;
    int count;
    // -1 plays nothing first, so the list has no current entry.
    int start;  // row played first, -1 for none
    Action action;
    // -100 matches OpenedRow's value for nothing opened.
    int expectRow;  // row opened, -100 for none
    int afterPlayback = 0;
    int closeRequests = 0;
    bool playNextMedia = true;
    // The cases use 2 for repeat all and 0 for off.
    int repeat = 0;
    bool exitEnd = false;
    bool shuffle = false;
};

TEST(PlayListNavigationTest, Table)
{
    // In the exit-at-end case, repeat all is on, but the end of the last entry still asks the host
    // to close (closeRequests 1) instead of wrapping to row 0.
    const NavCase cases[] = {
        {"next without current plays the first", 5, -1, Action::Next, 0},
        {"next from the middle", 5, 1, Action::Next, 2},
        {"next on the last plays the first", 5, 4, Action::Next, 0},
        {"previous on the first plays the last", 5, 0, Action::Previous, 4},
        {"previous without current plays the last", 5, -1, Action::Previous, 4},
        {"previous from the middle", 5, 2, Action::Previous, 1},
        {"end of a middle entry plays the next", 5, 2, Action::Ended, 3},
        {"end of the last, repeat off: after-playback action", 5, 4, Action::Ended, -100, 1},
        {"end of the last, repeat all: the first", 5, 4, Action::Ended, 0, 0, 0, true, 2},
        {"end of the last, exit at end", 5, 4, Action::Ended, -100, 0, 1, true, 2, true},
        {"play-next off: after-playback action", 5, 1, Action::Ended, -100, 1, 0, false},
        {"end without current: after-playback action", 5, -1, Action::Ended, -100, 1},
        {"shuffle with one entry plays nothing", 1, 0, Action::Next, -100, 0, 0, true, 0, false, true},
        {"shuffle with one entry: previous plays nothing", 1, 0, Action::Previous, -100, 0, 0, true, 0, false, true},
        {"empty list", 0, -1, Action::Next, -100},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlaylistHost host;
        CPlayList list(&host);
        PlaylistSettings settings;
        settings.playNextMedia = c.playNextMedia;
        settings.repeat = c.repeat;
        settings.exitEndOfPlaylist = c.exitEnd;
        settings.shuffle = c.shuffle;
        list.SetSettings(settings);
        Fill(list, c.count);
        if (c.start >= 0) list.PlayItemAt(c.start);
        // Reset makes the expectations below count only what the action does.
        host.Reset();
        switch (c.action) {
            case Action::Next:
                list.PlayNext();
                break;
            case Action::Previous:
                list.PlayPrevious();
                break;
            case Action::Ended:
                list.OnMediaEnded();
                break;
        }
        EXPECT_EQ(OpenedRow(host), c.expectRow);
        EXPECT_EQ(host.afterPlayback, c.afterPlayback);
        EXPECT_EQ(host.closeRequests, c.closeRequests);
        // The current row is checked only when something was opened.
        if (c.expectRow >= 0) {
            EXPECT_EQ(list.CurrentIndex(), c.expectRow);
        }
    }
}

TEST(PlayListNavigationTest, IndexesOutOfRangeAndEmptyLocationsAreIgnored)
{
    FakePlaylistHost host;
    CPlayList list(&host);
    Fill(list, 2);
    // An item with no location.
    list.AddItem(CPlayListItem());
    // -1 and 3 are out of range for the three rows, and row 2 has no location, so nothing opens
    // and nothing becomes current.
    list.PlayItemAt(-1);
    list.PlayItemAt(3);
    list.PlayItemAt(2);  // no location
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(list.CurrentIndex(), -1);
}

TEST(PlayListNavigationTest, ShufflePlaysEveryEntryOncePerCycle)
{
    for (uint64_t seed : {1u, 2u, 3u, 42u}) {
        FakePlaylistHost host;
        CPlayList list(&host);
        PlaylistSettings settings;
        settings.shuffle = true;
        list.SetSettings(settings);
        // A fixed seed makes each run's order repeatable.
        list.SeedShuffle(seed);
        const int n = 7;
        Fill(list, n);
        list.PlayItemAt(3);
        // The first play plus 34 actions (every third one an end of media, the others Next) makes
        // 35 openings, five cycles of 7.
        for (int i = 0; i < 5 * n - 1; ++i) (i % 3 == 2) ? list.OnMediaEnded() : list.PlayNext();
        ASSERT_EQ(host.openedRows.size(), static_cast<size_t>(5 * n));
        for (int cycle = 0; cycle < 5; ++cycle) {
            // Each window of 7 consecutive openings must hold 7 different rows.
            const std::set<int> rows(host.openedRows.begin() + cycle * n, host.openedRows.begin() + (cycle + 1) * n);
            EXPECT_EQ(rows.size(), static_cast<size_t>(n)) << "seed " << seed << " cycle " << cycle;
        }
        // The same entry never plays twice in a row, including across the boundary between two
        // cycles.
        for (size_t i = 1; i < host.openedRows.size(); ++i)
            EXPECT_NE(host.openedRows[i], host.openedRows[i - 1]) << "the same entry twice in a row";
    }
}

TEST(NaturalOrderTest, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"ep2.mkv", "ep10.mkv", -1},
        {"Ep3", "ep10", -1},
        {"a", "B", -1},
        {"B", "a", 1},
        {"x01", "x1", 0},
        {"abc", "abcd", -1},
        {"track 9", "Track 10", -1},
        {"2", "10", -1},
        {"a2b3", "a2b10", -1},
        {"file", "file", 0},
        {"00000000000000000000000001", "2", -1},
    };
    // Digit runs compare by value, so "x01" equals "x1" and a 26-digit 1 still sorts before 2.
    // Letters compare without case, and a string sorts before any longer string it starts.
    for (const Case& c : cases) EXPECT_EQ(NaturalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(NaturalOrderTest, NextFileInFolder)
{
    const std::string dir = pelmora_test::MakeTempDir();
    for (const char* name : {"ep1.mkv", "ep2.mkv", "ep10.mkv", "Ep3.mkv", "ep2.srt", "notes.txt", "EP1.mkv"})
        Touch(dir + "/" + name);
    // A folder whose name looks like a media file is no neighbour.
    fs::create_directories(dir + "/ep5.mkv");  // a folder is no file

    FakePlaylistHost host;
    CPlayList list(&host);
    PlaylistSettings settings;
    settings.excludeExtList = "txt";
    list.SetSettings(settings);
    const std::string d = dir + "/";
    struct Case {
        const char* from;
        bool forward;
        bool wrap;
        // Media files sort as EP1, ep1, ep2, Ep3, ep10. ep2.srt and notes.txt do not count, and a
        // missing "gone.mkv" falls after ep10 by name, so going back from it finds ep10.
        const char* expected;  // nullptr: nothing played
    } cases[] = {
        {"ep2.mkv", true, false, "Ep3.mkv"},  {"Ep3.mkv", true, false, "ep10.mkv"},
        {"ep10.mkv", true, false, nullptr},   {"ep10.mkv", true, true, "EP1.mkv"},
        {"EP1.mkv", false, false, nullptr},   {"ep1.mkv", false, false, "EP1.mkv"},
        {"EP1.mkv", false, true, "ep10.mkv"}, {"gone.mkv", false, false, "ep10.mkv"},
    };
    for (const Case& c : cases) {
        host.opened.clear();
        const bool played = list.PlayAdjacentFileInFolder(d + c.from, c.forward, c.wrap);
        EXPECT_EQ(played, c.expected != nullptr) << c.from;
        if (c.expected && played) {
            EXPECT_EQ(host.opened.back(), d + c.expected) << c.from;
        }
    }
    // Files played this way are not rows of the list: the host sees row -1, if anything.
    EXPECT_TRUE(host.openedRows.empty() || host.openedRows.back() == -1);

    const std::string lonely = pelmora_test::MakeTempDir();
    Touch(lonely + "/only.mkv");
    // A folder's only file has no neighbour, even with wrapping.
    EXPECT_FALSE(list.PlayAdjacentFileInFolder(lonely + "/only.mkv", true, true));
    fs::remove_all(dir);
    fs::remove_all(lonely);
}

TEST(PlayListRowsTest, CellsSortingMovingAndTypeAhead)
{
    CPlayList list;
    const char* titles[] = {"ep10", "Ep2", "b", "A", "ep1"};
    // Durations are in millionths of a second: 3723000000 is 1 h 2 min 3 s, and 999999 (under a
    // second) shows as 00:00:00.
    const int64_t durations[] = {3'723'000'000, 0, 5'000'000, 999'999, 60'000'000};
    for (int i = 0; i < 5; ++i) {
        CPlayListItem item = Item("/m/" + std::to_string(i) + ".mkv", titles[i]);
        item.SetDuration(durations[i]);
        item.SetTrackNumber(5 - i);
        list.AddItem(item);
    }
    EXPECT_EQ(list.CellText(0, CPlayList::kColumnNumber), "1");
    EXPECT_EQ(list.CellText(0, CPlayList::kColumnDuration), "01:02:03");
    EXPECT_EQ(list.CellText(1, CPlayList::kColumnDuration), "00:00:00");
    EXPECT_EQ(list.CellText(3, CPlayList::kColumnDuration), "00:00:00");
    EXPECT_EQ(list.CellText(2, CPlayList::kColumnTrack), "3");

    auto titlesNow = [&] {
        std::string s;
        for (int i = 0; i < list.DisplayedCount(); ++i) s += list.ItemAt(i).Title() + " ";
        return s;
    };
    const std::string original = titlesNow();
    // Sorting by the number column either returns false or leaves the order as it was.
    EXPECT_FALSE(list.SortByColumn(CPlayList::kColumnNumber, true) && titlesNow() != original);
    ASSERT_TRUE(list.SortByColumn(CPlayList::kColumnTitle, true));
    EXPECT_EQ(titlesNow(), "A b ep1 Ep2 ep10 ");
    ASSERT_TRUE(list.SortByColumn(CPlayList::kColumnTitle, false));
    EXPECT_EQ(titlesNow(), "ep10 Ep2 ep1 b A ");
    ASSERT_TRUE(list.SortByColumn(CPlayList::kColumnDuration, true));
    // By duration ascending: Ep2 0, A 999999, b 5000000, ep1 60000000, ep10.
    EXPECT_EQ(titlesNow(), "Ep2 A b ep1 ep10 ");

    // Moving: a block lands with its first row on the target when moving up, its last when moving down.
    EXPECT_FALSE(list.MoveRowsTo({2}, 2));
    // Rows 1 and 3 (A, ep1) moved up to 0 give "A ep1 Ep2 b ep10".
    ASSERT_TRUE(list.MoveRowsTo({1, 3}, 0));
    EXPECT_EQ(titlesNow(), "A ep1 Ep2 b ep10 ");
    // Moved down, the block's last row lands on 4: "Ep2 b ep10 A ep1".
    ASSERT_TRUE(list.MoveRowsTo({0, 1}, 4));
    EXPECT_EQ(titlesNow(), "Ep2 b ep10 A ep1 ");

    // The search starts at the given row and ignores case, so "EP1" first matches ep10 on row 2
    // before ep1 on row 4.
    EXPECT_EQ(list.FindTitlePrefix("EP1", 0), 2);
    EXPECT_EQ(list.FindTitlePrefix("ep", 3), 4);
    EXPECT_EQ(list.FindTitlePrefix("a", 4), 3);  // wraps to the start
    EXPECT_EQ(list.FindTitlePrefix("zz", 0), -1);

    // A filtered view sorts and moves its own rows; clearing the filter shows the main order again.
    list.SetFilter("ep");
    ASSERT_TRUE(list.SortByColumn(CPlayList::kColumnTitle, false));
    // Only the three "ep" rows are sorted, descending.
    EXPECT_EQ(titlesNow(), "ep10 Ep2 ep1 ");
    list.SetFilter("");
    EXPECT_EQ(titlesNow(), "Ep2 b ep10 A ep1 ");
}
