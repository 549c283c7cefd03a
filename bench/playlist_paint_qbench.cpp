// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist list control with 100,000 entries: one repaint of the visible rows, at the top, in
// the middle and at the end of the list, with the current entry on screen. A screen must paint
// well within one frame (16 ms).
// Run: QT_QPA_PLATFORM=offscreen build/bench/playlist_paint_bench [-perf -perfcounter taskclock]
// (the task clock counts this process's CPU time only, for machines busy with other work).
#include <string>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"

class PlaylistPaintBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (int i = 0; i < kEntries; ++i) {
            const std::string n = std::to_string(i);
            CPlayListItem item = CPlayListItem::ForLocation("/home/user/Music/Artist " + std::to_string(i % 113) +
                                                            "/track " + n + ".flac");
            item.SetTitle("Artist " + std::to_string(i % 113) + " - Episode " + n);
            item.SetArtist("Artist " + std::to_string(i % 113));
            item.SetAlbum("Album " + std::to_string(i % 977));
            item.SetDuration(int64_t{1000000} * (i * 31 % 6000));
            item.SetTrackNumber(i % 20);
            item.SetMetadataRead(true);
            m_list.AddItem(item);
        }
        m_ctrl.resize(1000, 1000);  // about 20 rows of 45 pixels
        m_ctrl.show();
        m_ctrl.RefreshCount();
        QVERIFY(QTest::qWaitForWindowExposed(&m_ctrl));
    }

    void repaintScreen_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("top") << 0;
        QTest::newRow("middle, current entry on screen") << kEntries / 2;
        QTest::newRow("end") << kEntries - 1;
    }

    void repaintScreen()
    {
        QFETCH(int, row);
        m_list.PlayItemAt(kEntries / 2 + 3);
        m_ctrl.scrollTo(m_ctrl.model()->index(row, 0));
        QApplication::processEvents();
        QBENCHMARK
        {
            m_ctrl.viewport()->repaint();
        }
    }

    // Paging through the list as a user scrolls: each step paints a new screen of rows.
    void scrollOnePage()
    {
        QScrollBar* bar = m_ctrl.verticalScrollBar();
        bar->setValue(0);
        QBENCHMARK
        {
            bar->setValue(bar->value() + bar->pageStep() < bar->maximum() ? bar->value() + bar->pageStep() : 0);
            m_ctrl.viewport()->repaint();
        }
    }

private:
    static constexpr int kEntries = 100000;
    CPlayList m_list;
    CDataListCtrl m_ctrl{&m_list};
};

QTEST_MAIN(PlaylistPaintBench)
#include "playlist_paint_qbench.moc"
