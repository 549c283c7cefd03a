// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist list control on real widgets (offscreen): sorting by header clicks, filtering,
// type-ahead, moving, deleting, clipboard, dropped files, playing and the context menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "data_list_fixture.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

// Drives CDataListCtrl through the DataListCtrlTest fixture. Its five entries are titled ep10,
// Ep2, b, A and ep1, with locations /m/0.mkv to /m/4.mkv and durations falling from five seconds
// to one. Its FakePlaylistHost records opened locations, rows and count changes. Input comes from
// QTest clicks and keys, hand-built drag events and direct calls. Checks read back the model's
// title column, the selection, the header's sort indicator, the clipboard and the host. Titles
// sort in natural order ignoring case, adding or moving entries clears the sort mark, and dropped
// folders are searched for media while subtitle files are only reported.
TEST_F(DataListCtrlTest, HeaderClicksSortInNaturalOrder)
{
    const std::string original = Titles();
    // The number column does not sort: the order stays the same, and at the end of the test the
    // indicator stays on Duration.
    ClickHeader(CPlayList::kColumnNumber);
    EXPECT_EQ(Titles(), original);
    ClickHeader(CPlayList::kColumnTitle);
    // Natural order compares the numbers by value and ignores case, giving ep1 < Ep2 < ep10.
    EXPECT_EQ(Titles(), "A b ep1 Ep2 ep10 ");
    EXPECT_EQ(ctrl.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(CPlayList::kColumnTitle);
    // A second click on the same header reverses the order.
    EXPECT_EQ(Titles(), "ep10 Ep2 ep1 b A ");
    ClickHeader(CPlayList::kColumnDuration);
    // Ascending duration: ep1 at 1 s, then A at 2 s, b at 3 s, Ep2 at 4 s and ep10 at 5 s.
    EXPECT_EQ(Titles(), "ep1 A b Ep2 ep10 ");
    EXPECT_EQ(ctrl.model()->index(0, CPlayList::kColumnDuration).data().toString(), "00:00:01");
    ClickHeader(CPlayList::kColumnNumber);
    EXPECT_EQ(ctrl.horizontalHeader()->sortIndicatorSection(), CPlayList::kColumnDuration);
}

// Regression: entries added after a sort kept the header's arrow although they sat at the end.
TEST_F(DataListCtrlTest, AddingOrMovingClearsTheSortMark)
{
    QHeaderView* header = ctrl.horizontalHeader();
    ClickHeader(CPlayList::kColumnTitle);
    ASSERT_TRUE(header->isSortIndicatorShown());
    list.AddItem(CPlayListItem::ForLocation("/m/0 first.mkv"));
    // RefreshCount makes the control take in the new entry, and the sort indicator goes because
    // the rows are no longer in order.
    ctrl.RefreshCount();
    EXPECT_FALSE(header->isSortIndicatorShown());
    ClickHeader(CPlayList::kColumnTitle);  // ascending again, not the flip of the old order
    // The new entry sorts first because its title starts with a digit.
    EXPECT_EQ(Titles(), "0 first.mkv A b ep1 Ep2 ep10 ");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    Select({0});
    // A manual move breaks the sorted order, so the indicator goes again.
    ctrl.MoveSelectedDown();
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(DataListCtrlTest, FilteringAndClearingRestoresTheOrder)
{
    const std::string original = Titles();
    // The search text is trimmed and matched ignoring case, rows keep their list order, and the
    // first row left is selected.
    ctrl.SetSearchText("  EP ");
    EXPECT_EQ(Titles(), "ep10 Ep2 ep1 ");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{0});
    ctrl.SetSearchText("nothing");
    EXPECT_EQ(ctrl.model()->rowCount(), 0);
    ctrl.SetSearchText("");
    EXPECT_EQ(Titles(), original);
}

// Regression: only the last typed letter was looked for ("br" went to the first title with "r").
TEST_F(DataListCtrlTest, TypeAheadJoinsTheTypedLetters)
{
    list.ClearAll();
    // The accented Écho checks that type-ahead matches letters with diacritics.
    for (const char* title : {"Alpha", "Beta", "rho", "Bravo", "Écho", "Beth"}) {
        CPlayListItem item = CPlayListItem::ForLocation(std::string("/m/") + title);
        item.SetTitle(title);
        list.AddItem(item);
    }
    ctrl.RefreshCount();
    ctrl.setFocus();
    Select({0});
    // Both letters arrive within keyboardInputInterval and form one prefix, so Bravo at row 3 is
    // picked.
    QTest::keyClicks(&ctrl, "br");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{3});
    QTest::qWait(QApplication::keyboardInputInterval() + 100);  // a new word
    QTest::keyClicks(&ctrl, "b");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{5});  // the next match after the current row
    QTest::keyClicks(&ctrl, "b");                         // the same letter again: the one after
    // From Beth at row 5 the search wraps round to Beta at row 1.
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{1});
    QTest::keyClicks(&ctrl, "b");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{3});
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    ctrl.keyboardSearch(QStringLiteral("éc"));
    // Lowercase é still finds Écho, and both the selection and the current index move there.
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{4});
    EXPECT_EQ(ctrl.currentIndex().row(), 4);
}

TEST_F(DataListCtrlTest, MovingAndDeleting)
{
    Select({2});
    // b moves from row 2 to row 1 and the selection follows it.
    ctrl.MoveSelectedUp();
    EXPECT_EQ(Titles(), "ep10 b Ep2 A ep1 ");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{1});
    ctrl.MoveSelectedDown();
    ctrl.MoveSelectedDown();
    EXPECT_EQ(Titles(), "ep10 Ep2 A b ep1 ");
    Select({0, 1});
    // Rows 0 and 1 are moved to row 4, so they end up after the other rows, at 3 and 4, still
    // selected.
    EXPECT_TRUE(ctrl.MoveSelectedTo(ctrl.model()->rowCount() - 1));  // a drop below the last row
    EXPECT_EQ(Titles(), "A b ep1 ep10 Ep2 ");
    EXPECT_EQ(ctrl.SelectedRows(), (std::vector<int>{3, 4}));
    Select({2});
    // Moving a row onto its own place changes nothing and returns false.
    EXPECT_FALSE(ctrl.MoveSelectedTo(2));

    Select({0, 2});
    // Delete removes both selected rows from the list itself, as MainCount shows.
    QTest::keyClick(&ctrl, Qt::Key_Delete);
    EXPECT_EQ(Titles(), "b ep10 Ep2 ");
    EXPECT_EQ(list.MainCount(), 3);
}

TEST_F(DataListCtrlTest, ClipboardCopies)
{
    Select({1, 3});
    // Ctrl+C copies only the current row's title, Ep2, although two rows are selected.
    QTest::keyClick(&ctrl, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Ep2");
    ctrl.SetColumnVisible(CPlayList::kColumnArtist, false);
    // With headers requested, the text is a header line and one line per selected row joined by
    // CRLF, with the hidden Artist column left out.
    const QString text = ctrl.SelectedRowsText(true);
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "#\tTitle\tDuration\tAlbum\tTrack Number\tGenre\tDescription");
    // Empty cells stay as empty fields so the columns line up; the track number shows 0.
    EXPECT_EQ(lines[1], "2\tEp2\t00:00:04\t\t0\t\t");
    ctrl.CopyLocationToClipboard();
    // The copied location is the current row's, /m/1.mkv.
    EXPECT_EQ(QApplication::clipboard()->text(), "/m/1.mkv");
}

TEST_F(DataListCtrlTest, EnterAndDoubleClickPlay)
{
    Select({3});
    QTest::keyClick(&ctrl, Qt::Key_Return);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/m/3.mkv");
    // The host receives both the location and the row number.
    EXPECT_EQ(host.openedRows[0], 3);
    const QRect cell = ctrl.visualRect(ctrl.model()->index(1, 1));
    // The single click makes row 1 current; the double click then opens it and makes it the list's
    // current entry.
    QTest::mouseClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1], "/m/1.mkv");
    EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST_F(DataListCtrlTest, DroppedFilesAreAddedInOneBatchAndSubtitlesGoToTheMedia)
{
    const std::string dir = pelmora_test::MakeTempDir();
    std::ofstream(dir + "/new.mp3") << "x";
    std::ofstream(dir + "/new.srt") << "x";
    fs::create_directories(dir + "/folder/sub");
    std::ofstream(dir + "/folder/sub/deep.ogg") << "x";
    std::ofstream(dir + "/folder/a.srt") << "x";
    QStringList subtitles;
    QObject::connect(&ctrl, &CDataListCtrl::SubtitleFilesDropped, [&](const QStringList& p) { subtitles += p; });
    // Reset clears what the host recorded during SetUp, so the count below is the drop's alone.
    host.Reset();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "/new.mp3")),
                  QUrl::fromLocalFile(QString::fromStdString(dir + "/new.srt")),
                  QUrl::fromLocalFile(QString::fromStdString(dir + "/folder"))});
    const QPoint at = ctrl.viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.viewport(), &drop);
    // The metadata scan is stopped before the checks run and the files are deleted.
    list.StopMetadataScan();
    // Two media files join the five: new.mp3 and deep.ogg, found two levels down inside the
    // folder; the subtitle files are not added.
    EXPECT_EQ(ctrl.model()->rowCount(), 7);
    EXPECT_EQ(ctrl.model()->index(5, 1).data().toString(), "new.mp3");
    EXPECT_EQ(ctrl.model()->index(6, 1).data().toString(), "deep.ogg");
    EXPECT_TRUE(host.opened.empty());  // dropping on the list plays nothing
    // All added entries arrive in a single count change.
    EXPECT_EQ(host.countChanges, 1);
    EXPECT_EQ(subtitles, QStringList{QString::fromStdString(dir + "/new.srt")});
    fs::remove_all(dir);
}

TEST_F(DataListCtrlTest, ContextMenus)
{
    QMenu* header = ctrl.BuildHeaderMenu(&ctrl);
    // Each column's action sits at index 1 plus its column number.
    ASSERT_EQ(header->actions().size(), 1 + CPlayList::kColumnCount);  // "Columns", then each column
    EXPECT_EQ(header->actions()[0]->text(), "Columns");
    // Toggling unchecks the column's action, which hides the column.
    header->actions()[1 + CPlayList::kColumnGenre]->toggle();
    EXPECT_TRUE(ctrl.isColumnHidden(CPlayList::kColumnGenre));
    delete header;

    QString requested;
    QObject::connect(&ctrl, &CDataListCtrl::MediaLocationRequested, [&](const QString& l) { requested = l; });
    Select({2});
    QMenu* rows = ctrl.BuildRowMenu(&ctrl);
    auto action = [&](const QString& text) {
        for (QAction* a : rows->actions()) {
            if (a->text() == text) return a;
        }
        return static_cast<QAction*>(nullptr);
    };
    action("&Media location...")->trigger();
    EXPECT_EQ(requested, "/m/2.mkv");
    action("Delete from playlist")->trigger();
    // Row 2 was deleted, leaving four entries.
    EXPECT_EQ(list.MainCount(), 4);
    action("Clear playlist")->trigger();
    EXPECT_EQ(ctrl.model()->rowCount(), 0);
    delete rows;
    rows = ctrl.BuildRowMenu(&ctrl);
    // The lambda captures rows by reference, so it searches the rebuilt menu; with the list empty,
    // Open is disabled and adding files stays possible.
    EXPECT_FALSE(action("&Open")->isEnabled());
    EXPECT_TRUE(action("Add file(s)...")->isEnabled());
    delete rows;
}
