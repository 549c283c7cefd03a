// The playlist pane docked in the main window, on a real X server (tests/e2e/playlist_pane.sh runs
// it under Xvfb; under the offscreen platform it skips): rows filled in by the metadata scan, Enter
// plays through the frame, the Playlist command, full screen and a restart.
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QTest>

#include "app/main_frame.h"
#include "app/pelmora_app.h"
#include "platform/isolated_home.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/data_list_row_delegate.h"
#include "playlist/widgets/play_list_view.h"
#include "support/test_support.h"

namespace {

int g_argc = 1;
char g_name[] = "main_frame_playlist_test";
char* g_argv[] = {g_name, nullptr};

class QuietApp : public CPelmoraApp {
protected:
    void ShowMessage(const QString&) override {}
};

class PlaylistPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        qt = std::make_unique<QApplication>(g_argc, g_argv);
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
        Start();
    }

    void TearDown() override
    {
        Stop();
        qt.reset();
    }

    void Start()
    {
        app = std::make_unique<QuietApp>();
        ASSERT_TRUE(app->InitInstance({"pelmora"}));
        frame = app->MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        list = frame->PlayListView().ListCtrl();
    }

    void Stop()
    {
        if (app) app->ExitInstance();
        app.reset();
    }

    QString Cell(int row, int column) { return list->model()->index(row, column).data().toString(); }

    pelmora_test::IsolatedHome home;
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<QuietApp> app;
    CMainFrame* frame = nullptr;
    CDataListCtrl* list = nullptr;
};

}  // namespace

TEST_F(PlaylistPane, DockedRowsGetTitlesAndDurationsAndEnterPlaysThroughTheFrame)
{
    QDockWidget& pane = frame->PlayListPane();
    EXPECT_EQ(pane.windowTitle(), "Playlist");
    EXPECT_TRUE(pane.isVisible());
    EXPECT_EQ(frame->dockWidgetArea(&pane), Qt::RightDockWidgetArea);
    EXPECT_EQ(pane.allowedAreas(), Qt::AllDockWidgetAreas);

    frame->PlayList().AddFiles({pelmora_test::Fixture("long.mp4"), pelmora_test::Fixture("small.mp4"),
                                pelmora_test::Fixture("audio_only.wav")});
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(Cell(0, CPlayList::kColumnTitle), "long.mp4");
    // The scan fills in the durations and the pane repaints them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(0, CPlayList::kColumnDuration) == "00:00:16"; }, 15000))
        << Cell(0, CPlayList::kColumnDuration).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(2, CPlayList::kColumnDuration) != "00:00:00"; }, 15000));

    list->setFocus();
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(frame->CurrentMedia(), QString::fromStdString(pelmora_test::Fixture("small.mp4")));
    EXPECT_EQ(frame->PlayList().CurrentIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->HasEngine(); }, 5000));

    // On screen: the playing row in its own colour, the others white, the list's background below.
    const QImage shot = list->viewport()->grab().toImage();
    const auto at = [&](int row) {
        return shot.pixelColor(QPoint(list->columnViewportPosition(CPlayList::kColumnArtist) + 20,
                                      list->rowViewportPosition(row) + CDataListCtrl::kRowHeight / 2) *
                               shot.devicePixelRatio());
    };
    EXPECT_EQ(at(1), CDataListRowDelegate::kCurrentBackground);
    EXPECT_EQ(at(2), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(5, shot.height() - 5), list->BackgroundColor());
}

TEST_F(PlaylistPane, PlaylistCommandTogglesItAndFullScreenHidesIt)
{
    QDockWidget& pane = frame->PlayListPane();
    frame->OnCommand(32836);
    EXPECT_FALSE(pane.isVisible());
    frame->OnCommand(32836);
    EXPECT_TRUE(pane.isVisible());

    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("long.mp4")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->HasEngine(); }, 5000));
    frame->ToggleFullScreen();
    EXPECT_FALSE(pane.isVisible());
    frame->OnCommand(32836);  // ignored in full screen
    EXPECT_FALSE(pane.isVisible());
    frame->ToggleFullScreen();
    EXPECT_TRUE(pane.isVisible());
}

TEST_F(PlaylistPane, VisibilityAndColumnLayoutSurviveARestart)
{
    frame->OnCommand(32836);
    list->setColumnWidth(CPlayList::kColumnTitle, 345);
    frame->close();
    Stop();
    Start();
    EXPECT_FALSE(frame->PlayListPane().isVisible());
    EXPECT_EQ(list->columnWidth(CPlayList::kColumnTitle), 345);
}
