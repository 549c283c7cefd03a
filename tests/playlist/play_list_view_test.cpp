// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist pane: the toolbar with the search box at the top right, the list below it, the
// search box's keys and cue text, the theme background and the saved column layout.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <filesystem>

#include "data_list_fixture.h"
#include "platform/profile_store.h"
#include "playlist/widgets/play_list_view.h"
#include "playlist/widgets/search_box.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

TEST_F(DataListCtrlTest, PaneLaysOutSearchBoxAndListAndPaintsTheTheme)
{
    CPlayListView view(&list, nullptr);
    // The pane is narrower (180) than kSearchBoxWidth, yet the toolbar below keeps that full width
    // and stays flush with the right edge at top 0.
    view.resize(180, 300);  // narrower than the search box
    view.show();
    ASSERT_NE(view.SearchBox(), nullptr);
    const QRect bar = view.ToolBar()->geometry();
    EXPECT_EQ(bar.width(), CPlayListView::kSearchBoxWidth);
    EXPECT_EQ(bar.right(), view.rect().right());
    EXPECT_EQ(bar.top(), 0);
    EXPECT_EQ(view.SearchBox()->width(), CPlayListView::kSearchBoxWidth);
    const QRect listArea = view.ListCtrl()->geometry();
    // The list fills the rest of the pane with a 1-pixel margin on every side: for a 180x300 pane
    // that is x 1, width 178, starting one pixel below the bar and 2 pixels shorter than the
    // height left under it.
    EXPECT_EQ(listArea, QRect(1, bar.height() + 1, 178, 300 - bar.height() - 2));

    view.SetBackgroundColor(QColor(10, 20, 30));
    const QImage image = view.grab().toImage();
    // grab() renders in device pixels, so the bottom row 299 is scaled by the ratio; column 0 lies
    // in the margin, where only the theme colour shows.
    EXPECT_EQ(image.pixelColor(0, 299 * image.devicePixelRatio()), QColor(10, 20, 30));  // the margin

    view.ToolBar()->setFont(QFont("Segoe UI", 14));
    // RefreshSearchBoxFont is called after the toolbar font changes so that the search box takes
    // the same font.
    view.RefreshSearchBoxFont();
    EXPECT_EQ(view.SearchBox()->font(), view.ToolBar()->font());
}

TEST_F(DataListCtrlTest, PaneSearchBoxFiltersPlaysAndHandsOverFocus)
{
    CPlayListView view(&list, nullptr);
    view.resize(600, 300);
    view.show();
    view.activateWindow();
    // Focus only takes effect in an active window, so the focus checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    CCustomEditButton* search = view.SearchBox();
    ASSERT_NE(search, nullptr);
    // Focus starts on the list, so the search box is unfocused and must show its cue text.
    view.ListCtrl()->setFocus();
    EXPECT_EQ(search->placeholderText(), "Search in playlist...");
    search->setFocus();
    EXPECT_TRUE(search->placeholderText().isEmpty());  // the cue only while unfocused

    QTest::keyClicks(search, "ep");
    // Filtering follows each keystroke, with no Return needed: of the fixture's five rows, three
    // match "ep".
    EXPECT_EQ(view.ListCtrl()->model()->rowCount(), 3);
    view.ListCtrl()->selectionModel()->setCurrentIndex(view.ListCtrl()->model()->index(1, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Return plays the current row of the filtered list, so filtered row 1 maps back to the entry
    // stored as "/m/1.mkv".
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/m/1.mkv");  // "Ep2", the second filtered row
    // Down hands focus to the list without stepping its current row, and the cue comes back once
    // the box loses focus.
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_TRUE(view.ListCtrl()->hasFocus());
    EXPECT_EQ(view.ListCtrl()->currentIndex().row(), 1);  // the selection did not move
    EXPECT_EQ(search->placeholderText(), "Search in playlist...");
    search->clear();
    EXPECT_EQ(view.ListCtrl()->model()->rowCount(), 5);
    search->setText("A");
    // Triggering the box's button applies the typed text as a filter: "A" leaves one row.
    search->BrowseButton()->trigger();
    EXPECT_EQ(view.ListCtrl()->model()->rowCount(), 1);
}

TEST_F(DataListCtrlTest, PaneKeepsTheColumnLayoutInTheProfile)
{
    // A fresh temporary folder means no earlier layout can be read back.
    const std::string dir = pelmora_test::MakeTempDir();
    CProfileStore profile(QString::fromStdString(dir + "/Pelmora.conf"));
    {
        CPlayListView view(&list, &profile);
        view.ListCtrl()->setColumnWidth(CPlayList::kColumnTitle, 333);
    }
    // The profile is read only after the first view is gone; the title column's width is stored
    // under index 1.
    EXPECT_EQ(profile.GetProfileInt("List_DataListCtrl__Default", "ColumnWidth_1", 0), 333);
    CPlayListView again(&list, &profile);
    // A second view on the same profile restores the saved width.
    EXPECT_EQ(again.ListCtrl()->columnWidth(CPlayList::kColumnTitle), 333);
    fs::remove_all(dir);
}
