// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist pane docked in the main window, on a real X server (tests/e2e/playlist_pane.sh runs
// it under Xvfb; under the offscreen platform it skips): rows filled in by the metadata scan, Enter
// plays through the frame, the Playlist command, full screen, a restart, drops under a search
// filter, type-ahead and "Add folder...".
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/commands/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/frame/playlist_save.h"
#include "app/pelmora_app.h"
#include "app/view/osd_window.h"
#include "app/view/pelmora_view.h"
#include "engine/pelmora.h"
#include "platform/isolated_home.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/data_list_row_delegate.h"
#include "playlist/widgets/play_list_view.h"
#include "playlist/widgets/search_box.h"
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
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
            << "runs on an X server (tests/support/run_on_x.sh)";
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
    // The pane is made wide enough to show the artist column (empty for these files).
    frame->resizeDocks({&frame->PlayListPane()}, {640}, Qt::Horizontal);
    QApplication::processEvents();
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

TEST_F(PlaylistPane, TheWholePlaylistSurvivesARestartAndADamagedOneStartsEmpty)
{
    frame->PlayList().AddFiles({pelmora_test::Fixture("long.mp4"), pelmora_test::Fixture("small.mp4"),
                                pelmora_test::Fixture("audio_only.wav")});
    list->SetSearchText("small");  // the filter shows one; the whole list is saved
    frame->close();
    Stop();
    Start();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(Cell(2, CPlayList::kColumnTitle), "audio_only.wav");

    frame->close();
    Stop();
    std::ofstream(home.Data() + "/Pelmora/Playlist.plml", std::ios::trunc) << "not a playlist";
    Start();
    EXPECT_EQ(list->model()->rowCount(), 0);
}

// Regression: under a search filter the frame played row "count before adding" of the filtered
// view, so a drop played an old entry (or nothing).
TEST_F(PlaylistPane, DroppingTwoFilesUnderAFilterPlaysTheFirstNewOne)
{
    frame->PlayList().AddFiles({pelmora_test::Fixture("long.mp4"), pelmora_test::Fixture("small.mp4"),
                                pelmora_test::Fixture("audio_only.wav")});
    frame->PlayListView().SearchBox()->setText("small");
    ASSERT_EQ(list->model()->rowCount(), 1);

    const std::string dir = pelmora_test::MakeTempDir();
    std::filesystem::copy_file(pelmora_test::Fixture("small.mp4"), dir + "/first.mp4");
    std::filesystem::copy_file(pelmora_test::Fixture("long.mp4"), dir + "/second.mp4");
    std::filesystem::copy_file(pelmora_test::Fixture("subs.srt"), dir + "/first.srt");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "/first.mp4")),
                  QUrl::fromLocalFile(QString::fromStdString(dir + "/first.srt")),
                  QUrl::fromLocalFile(QString::fromStdString(dir + "/second.mp4"))});
    QWidget& view = frame->View();
    const QPoint at = view.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->HasEngine(); }, 5000));
    EXPECT_EQ(frame->CurrentMedia(), QString::fromStdString(dir + "/first.mp4"));
    EXPECT_EQ(frame->PlayList().CurrentIndex(), 3);
    EXPECT_EQ(frame->PlayListView().SearchBox()->text(), "");  // adding showed the whole list
    EXPECT_EQ(list->model()->rowCount(), 5);
    // The subtitle file dropped with them belongs to the media that now plays.
    const auto hasFileSubtitle = [&] {
        const MediaPlayer::TrackList& tracks = frame->Engine()->Tracks();
        MediaPlayer::CStreamList entry;
        for (int i = 0; i < tracks.Size(); ++i) {
            if (tracks.Get(i, &entry) && entry.file_path == dir + "/first.srt") return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->HasEngine() && hasFileSubtitle(); }, 5000));
    frame->CloseMedia();
    std::filesystem::remove_all(dir);
}

TEST_F(PlaylistPane, TypingInTheListJoinsTheLetters)
{
    for (const char* title : {"Alpha", "Beta", "Bravo", "Charlie"}) {
        CPlayListItem item = CPlayListItem::ForLocation(std::string("/nowhere/") + title + ".mp4");
        item.SetMetadataRead(true);
        frame->PlayList().AddItem(item);
    }
    list->RefreshCount();
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    list->setFocus(Qt::TabFocusReason);  // tabbed into: letters are type-ahead (a click leaves them to the player)
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
    const int repeat = frame->RepeatMode();
    QTest::keyClicks(list, "br");
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_EQ(frame->RepeatMode(), repeat);  // "r" is a shortcut elsewhere in the window
    EXPECT_EQ(Cell(list->currentIndex().row(), CPlayList::kColumnTitle), "Bravo.mp4");
}

// Regression: "Add folder..." listed the files in the file system's order (f10, f2, f1 and so on).
TEST_F(PlaylistPane, AddFolderListsTheFilesInNaturalOrder)
{
    const std::string dir = pelmora_test::MakeTempDir();
    for (const char* name : {"f10.mp4", "f2.mp4", "f1.mp4"}) std::ofstream(dir + "/" + name) << "x";
    bool chosen = false;
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->setDirectory(QString::fromStdString(dir));
        chosen = true;
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, reached through the public base
    });
    emit list->AddFolderRequested();
    ASSERT_TRUE(chosen);
    frame->PlayList().StopMetadataScan();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(Cell(0, CPlayList::kColumnTitle), "f1.mp4");
    EXPECT_EQ(Cell(1, CPlayList::kColumnTitle), "f2.mp4");
    EXPECT_EQ(Cell(2, CPlayList::kColumnTitle), "f10.mp4");
    std::filesystem::remove_all(dir);
}

namespace {

// Regression: "M3U Playlist (*.m3u)" with a name typed without extension wrote the own binary
// format, the M3U writer's HLS tags made other players take the list for a stream, and the
// filter list named one format twice. Driven through the save dialog as a user does it.
TEST_F(PlaylistPane, SavingThroughTheM3uFilterWritesAPlainM3uOfLocalFiles)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);  // a desktop's own dialog is no widget here
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string clip = pelmora_test::Fixture("small.mp4");
    frame->PlayList().AddFiles({clip, pelmora_test::Fixture("long.mp4")});
    frame->PlayList().StopMetadataScan();
    QStringList filters;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !filters.isEmpty()) return;
        filters = dialog->nameFilters();
        dialog->setDirectory(QString::fromStdString(dir));
        dialog->selectNameFilter(QStringLiteral("M3U Playlist (*.m3u)"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return static_cast<QDialog*>(dialog)->reject();
        QTest::keyClicks(name, QStringLiteral("list"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(50);
    frame->OnCommand(CommandId::kSavePlaylist);
    poll.stop();
    ASSERT_FALSE(filters.isEmpty()) << "no dialog";
    for (const char* format : {"(*.plml)", "(*.xspf)", "(*.m3u)", "(*.m3u8)", "(*.pls)"})
        EXPECT_EQ(filters.filter(QLatin1String(format)).size(), 1)
            << format << " in " << filters.join(";").toStdString();
    EXPECT_EQ(QSet<QString>(filters.begin(), filters.end()).size(), filters.size()) << filters.join(";").toStdString();
    const std::string saved = dir + "/list.m3u";
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the filter's extension is added";
    EXPECT_FALSE(std::filesystem::exists(dir + "/list"));
    std::ifstream in(saved, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("#EXTM3U", 0), 0u);
    EXPECT_NE(text.find("\n#EXTINF:"), std::string::npos) << text;
    EXPECT_EQ(text.find("#EXT-X-"), std::string::npos) << text;
    EXPECT_NE(text.find(clip), std::string::npos);
    // ffprobe reads it as a list of the two local files.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "verbose", "-f", "hls", "-i", QString::fromStdString(saved)});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString log = QString::fromUtf8(probe.readAllStandardError());
    EXPECT_EQ(probe.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromStdString(clip))) << log.toStdString();
    std::filesystem::remove_all(dir);
}

// Media > "Open playlist..." asks for a playlist file (the playlist formats' filter); the file
// chosen is read into the list and its first entry plays.
TEST_F(PlaylistPane, OpenPlaylistReadsTheFileIntoTheList)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);  // a desktop's own dialog is no widget here
    QStringList filters;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        filters = dialog->nameFilters();
        static_cast<QDialog*>(dialog)->reject();
    });
    poll.start(50);
    frame->OnCommand(33157);
    poll.stop();
    ASSERT_FALSE(filters.isEmpty()) << "no dialog";
    EXPECT_TRUE(filters.front().contains("*.m3u") && filters.front().contains("*.xspf"))
        << filters.front().toStdString();

    const std::string dir = pelmora_test::MakeTempDir();
    std::ofstream(dir + "/two.m3u") << "#EXTM3U\n"
                                    << pelmora_test::Fixture("small.mp4") << "\n"
                                    << pelmora_test::Fixture("long.mp4") << "\n";
    ASSERT_TRUE(frame->OpenByExtension(QString::fromStdString(dir + "/two.m3u"), true, false));
    frame->PlayList().StopMetadataScan();
    ASSERT_EQ(frame->PlayList().DisplayedCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame->PlayList().CurrentIndex() == 0 && frame->HasEngine(); }, 10000));
    frame->CloseMedia(false);
    std::filesystem::remove_all(dir);
}

// A file deleted after it was listed: the OSD names it and its row is greyed. The failure's line
// in the status bar goes with the entry. Regression: a search filter hiding the row, or another
// entry being removed, cleared it too.
TEST_F(PlaylistPane, AMissingFileIsNamedAndGreyedAndItsStatusLineGoesWithItsEntry)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string gone = dir + "/Gone clip.mp4";
    std::filesystem::copy_file(pelmora_test::Fixture("small.mp4"), gone);
    frame->PlayList().AddFiles({gone});
    frame->PlayList().StopMetadataScan();
    std::filesystem::remove(gone);
    frame->PlayList().PlayItemAt(0);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !frame->HasEngine() && frame->View().OSD().Text() == "File not found: Gone clip.mp4"; }, 15000))
        << frame->View().OSD().Text().toStdString();
    ASSERT_TRUE(frame->PlayList().IsMissingRow(0));
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(0, CPlayList::kColumnTitle));
    bool grey = false;
    for (int y = cell.top(); y <= cell.bottom() && !grey; ++y) {
        for (int x = cell.left(); x <= cell.right() && !grey; ++x)
            grey = image.pixelColor(QPoint(x, y) * image.devicePixelRatio()) == CDataListRowDelegate::kMissingText;
    }
    EXPECT_TRUE(grey) << "the row's text is not greyed";

    const auto statusLine = [this] {
        for (QLabel* pane : frame->statusBar()->findChildren<QLabel*>())
            if (pane->objectName() != QLatin1String("pane299")) return pane->text();
        return QString();
    };
    const QString line = statusLine();
    EXPECT_TRUE(line.startsWith("Cannot play Gone clip.mp4")) << line.toStdString();
    list->SetSearchText(QStringLiteral("nothing is called this"));
    EXPECT_EQ(statusLine(), line) << "a filter only hides the entry";
    list->SetSearchText(QString());
    frame->PlayList().AddFiles({pelmora_test::Fixture("long.mp4")});
    frame->PlayList().StopMetadataScan();
    frame->PlayList().RemoveRows({1});
    EXPECT_EQ(statusLine(), line) << "another entry went";
    frame->PlayList().RemoveRows({0});
    EXPECT_EQ(statusLine(), QString());
    std::filesystem::remove_all(dir);
}

}  // namespace
