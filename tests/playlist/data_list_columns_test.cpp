// SPDX-License-Identifier: GPL-3.0-or-later
// The list control's columns: hiding and showing them, header drags past hidden columns, and the
// column layout kept per profile in the profile store across a restart.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>
#include <filesystem>
#include <memory>

#include "data_list_fixture.h"
#include "platform/profile_store.h"
#include "playlist/widgets/persist_view_config.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs on the DataListCtrlTest fixture's list control; ColumnLayoutTest adds a temporary directory
// and a config file path in it, and TearDown deletes the directory. LayoutStore wraps a
// CProfileStore in a PersistViewConfigWinApp under the control's kViewName. Once attached, the
// control writes its layout into profile sections named after that view, such as
// List_DataListCtrl__Default. PersistViewConfigLocal is tested on its own for keeping typed values
// as text. The restart test writes through one CProfileStore and saves it, then reads the file
// back with a new store and a new control.
std::unique_ptr<PersistViewConfigWinApp> LayoutStore(CProfileStore& profile)
{
    return std::make_unique<PersistViewConfigWinApp>(profile, QString::fromLatin1(CDataListCtrl::kViewName));
}

QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        // Returns the first action whose text matches exactly, or null when none does.
        if (action->text() == text) return action;
    }
    return nullptr;
}

class ColumnLayoutTest : public DataListCtrlTest {
protected:
    void TearDown() override { fs::remove_all(dir); }

    // file is declared after dir and built from it, so the member order matters; each test gets
    // its own directory.
    std::string dir = pelmora_test::MakeTempDir();
    QString file = QString::fromStdString(dir + "/Pelmora.conf");
};

}  // namespace

TEST(PersistViewConfigTest, TypedValuesAsText)
{
    PersistViewConfigLocal config;
    config.SetIntSetting("i", -7);
    config.SetBoolSetting("b", false);
    config.SetFloatSetting("f", 1.5);
    config.SetArraySetting("a", {"Default", "Special"});
    config.SetSetting("junk", "x1");
    // Every setter stores text: ints in decimal, bools as TRUE or FALSE, floats with four
    // decimals, arrays joined by comma and space.
    EXPECT_EQ(config.GetSetting("i", ""), "-7");
    EXPECT_EQ(config.GetSetting("b", ""), "FALSE");
    EXPECT_EQ(config.GetSetting("f", ""), "1.5000");
    EXPECT_EQ(config.GetSetting("a", ""), "Default, Special");
    EXPECT_EQ(config.GetIntSetting("i"), -7);
    EXPECT_FALSE(config.GetBoolSetting("b", true));
    EXPECT_DOUBLE_EQ(config.GetFloatSetting("f"), 1.5);
    EXPECT_EQ(config.GetArraySetting("a"), (QStringList{"Default", "Special"}));
    // Text that is not a whole number gives back the default, 3.
    EXPECT_EQ(config.GetIntSetting("junk", 3), 3);
    // A missing key also returns the default.
    EXPECT_TRUE(config.GetBoolSetting("missing", true));
}

TEST_F(ColumnLayoutTest, HiddenColumnsWaitAtTheFrontAndComeBackNearTheirPlace)
{
    QHeaderView* header = ctrl.horizontalHeader();
    // A hidden column gets zero width and moves to visual position 0, while its state keeps the
    // width 150 and position 6 it had.
    ctrl.SetColumnVisible(CPlayList::kColumnGenre, false);
    EXPECT_EQ(header->sectionSize(CPlayList::kColumnGenre), 0);
    EXPECT_EQ(header->visualIndex(CPlayList::kColumnGenre), 0);
    EXPECT_EQ(ctrl.StateOfColumn(CPlayList::kColumnGenre).width, 150);
    EXPECT_EQ(ctrl.StateOfColumn(CPlayList::kColumnGenre).position, 6);
    ctrl.SetColumnVisible(CPlayList::kColumnArtist, false);
    // Artist, hidden second, keeps its former position 4 in the same way.
    EXPECT_EQ(ctrl.StateOfColumn(CPlayList::kColumnArtist).position, 4);

    ctrl.setColumnWidth(CPlayList::kColumnGenre, 500);  // ignored while hidden
    // A header drag in front of the hidden columns lands on the first visible position.
    header->moveSection(header->visualIndex(CPlayList::kColumnTitle), 0);
    // Title was asked to go to 0 but lands at 2, the first position after the two hidden columns.
    EXPECT_EQ(header->visualIndex(CPlayList::kColumnTitle), 2);
    // RowText(-1) gives the visible columns' header texts in visual order, separated by tabs.
    EXPECT_EQ(ctrl.RowText(-1), "Title\t#\tDuration\tAlbum\tTrack Number\tDescription");

    ctrl.SetColumnVisible(CPlayList::kColumnGenre, true);
    // Genre comes back after Track Number with its kept width 150, not the 500 set while it was
    // hidden.
    EXPECT_EQ(ctrl.RowText(-1), "Title\t#\tDuration\tAlbum\tTrack Number\tGenre\tDescription");
    EXPECT_EQ(ctrl.columnWidth(CPlayList::kColumnGenre), 150);
    ctrl.SetColumnVisible(CPlayList::kColumnArtist, true);
    EXPECT_EQ(ctrl.RowText(-1), "Title\t#\tDuration\tAlbum\tArtist\tTrack Number\tGenre\tDescription");
    EXPECT_EQ(ctrl.columnWidth(CPlayList::kColumnArtist), 125);
}

TEST_F(ColumnLayoutTest, LayoutSurvivesARestartInTheActiveProfile)
{
    {
        CProfileStore profile(file);
        {
            CPlayList other;
            CDataListCtrl first(&other);
            first.AttachLayoutStore(LayoutStore(profile));
            first.SetColumnVisible(CPlayList::kColumnGenre, false);
            first.horizontalHeader()->moveSection(first.horizontalHeader()->visualIndex(CPlayList::kColumnDuration), 5);
            first.setColumnWidth(CPlayList::kColumnTitle, 321);
        }  // the list saves its layout as it goes
        // The reopened store below reads only what this Save wrote to the file.
        ASSERT_TRUE(profile.Save());
    }
    CProfileStore profile(file);
    // The profile list holds Default and Special, and the changes above went to Default.
    EXPECT_EQ(profile.GetProfileString("List_DataListCtrl", "CurrentProfiles"), "Default, Special");
    EXPECT_EQ(profile.GetProfileInt("List_DataListCtrl__Default", "ColumnCount", 0), CPlayList::kColumnCount);
    // Slot 0 is the hidden Genre column at the front, stored with visibility FALSE and its kept
    // width 150.
    EXPECT_EQ(profile.GetProfileInt("List_DataListCtrl__Default", "ColumnData_0", -1), CPlayList::kColumnGenre);
    EXPECT_EQ(profile.GetProfileString("List_DataListCtrl__Default", "ColumnVisible_0"), "FALSE");
    EXPECT_EQ(profile.GetProfileInt("List_DataListCtrl__Default", "ColumnWidth_0", 0), 150);

    CPlayList other;
    CDataListCtrl restarted(&other);
    restarted.AttachLayoutStore(LayoutStore(profile));
    QHeaderView* header = restarted.horizontalHeader();
    EXPECT_FALSE(restarted.IsColumnVisible(CPlayList::kColumnGenre));
    EXPECT_TRUE(header->isSectionHidden(CPlayList::kColumnGenre));
    // On attach, the new control takes the saved order, widths and hidden state from the store.
    EXPECT_EQ(header->visualIndex(CPlayList::kColumnDuration), 5);
    EXPECT_EQ(restarted.columnWidth(CPlayList::kColumnTitle), 321);
    restarted.SetColumnVisible(CPlayList::kColumnGenre, true);
    EXPECT_EQ(restarted.columnWidth(CPlayList::kColumnGenre), 150);
}

TEST_F(ColumnLayoutTest, ProfilesKeepTheirOwnLayoutsAndResetRestoresTheBuiltInOne)
{
    CProfileStore profile(file);
    ctrl.AttachLayoutStore(LayoutStore(profile));
    ctrl.setColumnWidth(CPlayList::kColumnTitle, 300);
    ctrl.SetColumnVisible(CPlayList::kColumnAlbum, false);

    std::unique_ptr<QMenu> menu(ctrl.BuildHeaderMenu(&ctrl));
    QMenu* columns = menu->actions()[0]->menu();
    ASSERT_NE(columns, nullptr);
    // The Columns submenu holds Reset Columns and one entry per profile.
    ASSERT_EQ(columns->actions().size(), 3);
    EXPECT_EQ(columns->actions()[0]->text(), "Reset Columns");
    EXPECT_TRUE(FindAction(columns, "Default")->isChecked());
    EXPECT_FALSE(FindAction(columns, "Special")->isChecked());
    FindAction(columns, "Special")->trigger();  // a profile never saved shows the built-in layout
    EXPECT_EQ(profile.GetProfileString("List_DataListCtrl", "ActiveProfile"), "Special");
    // 250 is the built-in title width, which ResetColumns restores later too.
    EXPECT_EQ(ctrl.columnWidth(CPlayList::kColumnTitle), 250);
    EXPECT_TRUE(ctrl.IsColumnVisible(CPlayList::kColumnAlbum));
    ctrl.setColumnWidth(CPlayList::kColumnArtist, 99);

    // Going back to Default brings back its saved changes: title width 300 and Album hidden.
    ctrl.SelectProfile("Default");
    EXPECT_EQ(ctrl.columnWidth(CPlayList::kColumnTitle), 300);
    EXPECT_FALSE(ctrl.IsColumnVisible(CPlayList::kColumnAlbum));
    ctrl.ResetColumns();
    EXPECT_EQ(ctrl.columnWidth(CPlayList::kColumnTitle), 250);
    EXPECT_TRUE(ctrl.IsColumnVisible(CPlayList::kColumnAlbum));
    // The reset is also written to Default's section; slot 1 then holds Title at 250.
    EXPECT_EQ(profile.GetProfileInt("List_DataListCtrl__Default", "ColumnWidth_1", 0), 250);

    ctrl.SelectProfile("Special");
    // Special kept the width 99 that was set while it was active.
    EXPECT_EQ(ctrl.columnWidth(CPlayList::kColumnArtist), 99);
    ctrl.AttachLayoutStore(nullptr);  // the profile store goes before the list
}
