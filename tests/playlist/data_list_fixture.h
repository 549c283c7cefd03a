// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A QApplication for the whole test program and a list control over five entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <initializer_list>
#include <string>

#include "fake_playlist_host.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"

namespace {

// Provides one QApplication for the whole test program through a gtest global environment, created
// before the first test and deleted after the last. It also provides the DataListCtrlTest fixture,
// which fills a CPlayList over a FakePlaylistHost with five entries and shows a CDataListCtrl on
// it. The members are declared host, list, ctrl so that each is built from the one before and
// destroyed in reverse order. Helpers read the titles in view order, click a header section, and
// set the selection with the first given row as current.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static so argc and argv outlive the QApplication, which keeps references to them.
        static int argc = 1;
        static char name[] = "data_list_ctrl_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
// Registering at namespace scope happens during static initialisation, before main; gtest takes
// ownership of the environment object.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class DataListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* titles[] = {"ep10", "Ep2", "b", "A", "ep1"};
        for (int i = 0; i < 5; ++i) {
            CPlayListItem item = CPlayListItem::ForLocation("/m/" + std::to_string(i) + ".mkv");
            item.SetTitle(titles[i]);
            // Durations fall from 5,000,000 to 1,000,000 as i rises, so ep10 is the longest and
            // ep1 the shortest.
            item.SetDuration((5 - i) * 1'000'000);
            list.AddItem(item);
        }
        ctrl.resize(900, 400);
        ctrl.show();
        // RefreshCount makes the control show the five entries added above.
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
        // Clicks 5 pixels right of the section's left edge, at half the header's height.
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    void Select(std::initializer_list<int> rows)
    {
        ctrl.selectionModel()->clearSelection();
        for (int r : rows)
            ctrl.selectionModel()->select(ctrl.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first listed row becomes current without changing the selection, so every caller
        // passes at least one row.
        ctrl.selectionModel()->setCurrentIndex(ctrl.model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    }

    FakePlaylistHost host;
    // The brace initialisers use the members declared above them, so the order host, list, ctrl
    // must stay.
    CPlayList list{&host};
    CDataListCtrl ctrl{&list};
};

}  // namespace
