// The playlist list control on real widgets (offscreen): sorting by header clicks, filtering,
// type-ahead, moving, deleting, clipboard, dropped files, playing and the remembered column layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "fake_playlist_host.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/play_list_view.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "data_list_ctrl_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class DataListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* titles[] = {"ep10", "Ep2", "b", "A", "ep1"};
        for (int i = 0; i < 5; ++i) {
            CPlayListItem item = CPlayListItem::ForLocation("/m/" + std::to_string(i) + ".mkv");
            item.SetTitle(titles[i]);
            item.SetDuration((5 - i) * 1'000'000);
            list.AddItem(item);
        }
        ctrl.resize(900, 400);
        ctrl.show();
        ctrl.RefreshCount();
    }

    std::string Titles()
    {
        std::string s;
        for (int i = 0; i < ctrl.model()->rowCount(); ++i)
            s += ctrl.model()->index(i, CPlayList::kColumnTitle).data().toString().toStdString() + " ";
        return s;
    }

    void ClickHeader(int column)
    {
        QHeaderView* header = ctrl.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    void Select(std::initializer_list<int> rows)
    {
        ctrl.selectionModel()->clearSelection();
        for (int r : rows)
            ctrl.selectionModel()->select(ctrl.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ctrl.selectionModel()->setCurrentIndex(ctrl.model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    }

    FakePlaylistHost host;
    CPlayList list{&host};
    CDataListCtrl ctrl{&list};
};

}  // namespace

TEST_F(DataListCtrlTest, HeaderClicksSortInNaturalOrder)
{
    const std::string original = Titles();
    ClickHeader(CPlayList::kColumnNumber);
    EXPECT_EQ(Titles(), original);
    ClickHeader(CPlayList::kColumnTitle);
    EXPECT_EQ(Titles(), "A b ep1 Ep2 ep10 ");
    EXPECT_EQ(ctrl.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(CPlayList::kColumnTitle);
    EXPECT_EQ(Titles(), "ep10 Ep2 ep1 b A ");
    ClickHeader(CPlayList::kColumnDuration);
    EXPECT_EQ(Titles(), "ep1 A b Ep2 ep10 ");
    EXPECT_EQ(ctrl.model()->index(0, CPlayList::kColumnDuration).data().toString(), "00:00:01");
}

TEST_F(DataListCtrlTest, FilteringAndClearingRestoresTheOrder)
{
    const std::string original = Titles();
    ctrl.SetSearchText("  EP ");
    EXPECT_EQ(Titles(), "ep10 Ep2 ep1 ");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{0});
    ctrl.SetSearchText("nothing");
    EXPECT_EQ(ctrl.model()->rowCount(), 0);
    ctrl.SetSearchText("");
    EXPECT_EQ(Titles(), original);
}

TEST_F(DataListCtrlTest, TypeAheadSelects)
{
    ctrl.setFocus();
    Select({0});
    ctrl.keyboardSearch("ep1");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{0});
    Select({1});
    ctrl.keyboardSearch("ep1");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{4});
    ctrl.keyboardSearch("a");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{3});
}

TEST_F(DataListCtrlTest, MovingAndDeleting)
{
    Select({2});
    ctrl.MoveSelectedUp();
    EXPECT_EQ(Titles(), "ep10 b Ep2 A ep1 ");
    EXPECT_EQ(ctrl.SelectedRows(), std::vector<int>{1});
    ctrl.MoveSelectedDown();
    ctrl.MoveSelectedDown();
    EXPECT_EQ(Titles(), "ep10 Ep2 A b ep1 ");
    Select({0, 1});
    EXPECT_TRUE(ctrl.MoveSelectedTo(ctrl.model()->rowCount() - 1));  // a drop below the last row
    EXPECT_EQ(Titles(), "A b ep1 ep10 Ep2 ");
    EXPECT_EQ(ctrl.SelectedRows(), (std::vector<int>{3, 4}));
    Select({2});
    EXPECT_FALSE(ctrl.MoveSelectedTo(2));

    Select({0, 2});
    QTest::keyClick(&ctrl, Qt::Key_Delete);
    EXPECT_EQ(Titles(), "b ep10 Ep2 ");
    EXPECT_EQ(list.MainCount(), 3);
}

TEST_F(DataListCtrlTest, ClipboardCopies)
{
    Select({1, 3});
    QTest::keyClick(&ctrl, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Ep2");
    ctrl.SetColumnVisible(CPlayList::kColumnArtist, false);
    const QString text = ctrl.SelectedRowsText(true);
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "#\tTitle\tDuration\tAlbum\tTrack Number\tGenre\tDescription");
    EXPECT_EQ(lines[1], "2\tEp2\t00:00:04\t\t0\t\t");
    ctrl.CopyLocationToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "/m/1.mkv");
}

TEST_F(DataListCtrlTest, EnterAndDoubleClickPlay)
{
    Select({3});
    QTest::keyClick(&ctrl, Qt::Key_Return);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/m/3.mkv");
    EXPECT_EQ(host.openedRows[0], 3);
    const QRect cell = ctrl.visualRect(ctrl.model()->index(1, 1));
    QTest::mouseClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(ctrl.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1], "/m/1.mkv");
    EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST_F(DataListCtrlTest, DroppedFilesAreAdded)
{
    const std::string dir = pelmora_test::MakeTempDir();
    std::ofstream(dir + "/new.mp3") << "x";
    fs::create_directories(dir + "/folder/sub");
    std::ofstream(dir + "/folder/sub/deep.ogg") << "x";
    std::ofstream(dir + "/folder/a.srt") << "x";
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "/new.mp3")),
                  QUrl::fromLocalFile(QString::fromStdString(dir + "/folder"))});
    const QPoint at = ctrl.viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ctrl.viewport(), &drop);
    list.StopMetadataScan();
    EXPECT_EQ(ctrl.model()->rowCount(), 7);
    EXPECT_EQ(ctrl.model()->index(5, 1).data().toString(), "new.mp3");
    EXPECT_EQ(ctrl.model()->index(6, 1).data().toString(), "deep.ogg");
    EXPECT_TRUE(host.opened.empty());  // dropping on the list plays nothing
    fs::remove_all(dir);
}

TEST_F(DataListCtrlTest, ColumnLayoutSurvivesARestart)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const QString file = QString::fromStdString(dir + "/Pelmora.conf");
    {
        ctrl.SetColumnVisible(CPlayList::kColumnGenre, false);
        ctrl.horizontalHeader()->moveSection(ctrl.horizontalHeader()->visualIndex(CPlayList::kColumnDuration), 5);
        ctrl.setColumnWidth(CPlayList::kColumnTitle, 321);
        QSettings store(file, QSettings::IniFormat);
        ctrl.SaveColumnLayout(store);
    }
    CPlayList other;
    CDataListCtrl restarted(&other);
    QSettings store(file, QSettings::IniFormat);
    restarted.LoadColumnLayout(store);
    QHeaderView* header = restarted.horizontalHeader();
    EXPECT_TRUE(header->isSectionHidden(CPlayList::kColumnGenre));
    EXPECT_EQ(header->visualIndex(CPlayList::kColumnDuration), 5);
    EXPECT_EQ(restarted.columnWidth(CPlayList::kColumnTitle), 321);
    restarted.SetColumnVisible(CPlayList::kColumnGenre, true);
    EXPECT_EQ(restarted.columnWidth(CPlayList::kColumnGenre), 150);
    EXPECT_EQ(store.value("List_DataListCtrl/ColumnCount").toInt(), CPlayList::kColumnCount);
    fs::remove_all(dir);
}

TEST_F(DataListCtrlTest, PaneSearchBoxFiltersAndHandsOverFocus)
{
    const std::string dir = pelmora_test::MakeTempDir();
    QSettings layout(QString::fromStdString(dir + "/Pelmora.conf"), QSettings::IniFormat);
    auto* view = new CPlayListView(&list, &layout);
    view->resize(180, 300);  // narrower than the search box
    view->show();
    QLineEdit* search = view->SearchBox();
    EXPECT_EQ(search->width(), CPlayListView::kSearchBoxWidth);
    EXPECT_EQ(search->geometry().right(), view->rect().right());
    EXPECT_EQ(view->ListCtrl()->geometry().left(), 1);
    EXPECT_EQ(view->ListCtrl()->width(), 178);
    EXPECT_EQ(search->placeholderText(), "Search in playlist...");

    search->setFocus();
    QTest::keyClicks(search, "ep");
    EXPECT_EQ(view->ListCtrl()->model()->rowCount(), 3);
    view->ListCtrl()->selectionModel()->setCurrentIndex(view->ListCtrl()->model()->index(1, 0),
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/m/1.mkv");  // "Ep2", the second filtered row
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_TRUE(view->ListCtrl()->hasFocus() || !QApplication::focusWidget());
    EXPECT_EQ(view->ListCtrl()->currentIndex().row(), 1);
    search->clear();
    EXPECT_EQ(view->ListCtrl()->model()->rowCount(), 5);
    delete view;  // saves the column layout
    EXPECT_EQ(layout.value("List_DataListCtrl/ColumnCount").toInt(), CPlayList::kColumnCount);
    fs::remove_all(dir);
}

TEST_F(DataListCtrlTest, ContextMenus)
{
    QMenu* header = ctrl.BuildHeaderMenu(&ctrl);
    ASSERT_EQ(header->actions().size(), CPlayList::kColumnCount);
    header->actions()[CPlayList::kColumnGenre]->toggle();
    EXPECT_TRUE(ctrl.isColumnHidden(CPlayList::kColumnGenre));
    delete header;

    QString requested;
    QObject::connect(&ctrl, &CDataListCtrl::MediaLocationRequested, [&](const QString& l) { requested = l; });
    Select({2});
    QMenu* rows = ctrl.BuildRowMenu(&ctrl);
    auto action = [&](const QString& text) {
        for (QAction* a : rows->actions()) {
            if (a->text() == text)
                return a;
        }
        return static_cast<QAction*>(nullptr);
    };
    action("&Media location...")->trigger();
    EXPECT_EQ(requested, "/m/2.mkv");
    action("Delete from playlist")->trigger();
    EXPECT_EQ(list.MainCount(), 4);
    action("Clear playlist")->trigger();
    EXPECT_EQ(ctrl.model()->rowCount(), 0);
    delete rows;
    rows = ctrl.BuildRowMenu(&ctrl);
    EXPECT_FALSE(action("&Open")->isEnabled());
    EXPECT_TRUE(action("Add file(s)...")->isEnabled());
    delete rows;
}
