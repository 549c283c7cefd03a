// SPDX-License-Identifier: GPL-3.0-or-later
// How the list control draws its rows and its empty state, and how a drag scrolls near the edges.
#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include "data_list_fixture.h"
#include "playlist/widgets/data_list_row_delegate.h"

namespace {

class DataListPaintingTest : public DataListCtrlTest {
protected:
    QImage Grab() { return ctrl.viewport()->grab().toImage(); }

    // A point inside a row where no text is drawn (the empty genre cell).
    QPoint BlankPoint(int row) const
    {
        const int x = ctrl.columnViewportPosition(CPlayList::kColumnGenre) + 50;
        return {x, ctrl.rowViewportPosition(row) + CDataListCtrl::kRowHeight / 2};
    }

    QColor At(const QImage& image, const QPoint& p) { return image.pixelColor(p * image.devicePixelRatio()); }

    // True when some pixel of the row's title cell has the colour (text is antialiased).
    bool TitleCellHas(const QImage& image, int row, QColor wanted)
    {
        const QRect cell(ctrl.columnViewportPosition(CPlayList::kColumnTitle), ctrl.rowViewportPosition(row),
                         ctrl.columnWidth(CPlayList::kColumnTitle), CDataListCtrl::kRowHeight);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (At(image, {x, y}) == wanted) return true;
            }
        }
        return false;
    }
};

class DragScrollTest : public DataListCtrlTest {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 100; ++i) list.AddItem(CPlayListItem::ForLocation("/m/more" + std::to_string(i) + ".mkv"));
        ctrl.resize(600, 300);
        ctrl.show();
        ctrl.RefreshCount();
        QApplication::processEvents();  // the scroll bar learns its range
        ASSERT_GT(ctrl.verticalScrollBar()->maximum(), 0);
        mime.setUrls({QUrl::fromLocalFile("/tmp/dropped.mp3")});
        QDragEnterEvent enter(QPoint(5, 100), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &enter);
    }

    // Whether the list would take a drop at `y`.
    bool MoveTo(int y)
    {
        QDragMoveEvent move(QPoint(50, y), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &move);
        lastAction = move.dropAction();
        return move.isAccepted();
    }

    int Scrolled() const { return ctrl.verticalScrollBar()->value(); }

    QMimeData mime;
    Qt::DropAction lastAction = Qt::IgnoreAction;
};

}  // namespace

TEST_F(DataListPaintingTest, RowBackgroundsByState)
{
    list.SetCurrentMarker(0, true);
    Select({2});
    QImage image = Grab();
    EXPECT_EQ(At(image, BlankPoint(0)), CDataListRowDelegate::kCurrentBackground);
    EXPECT_EQ(At(image, BlankPoint(2)), CDataListRowDelegate::kSelectedBackground);
    EXPECT_EQ(At(image, BlankPoint(3)), QColor(Qt::white));
    // The one-pixel line along the top of every row.
    EXPECT_EQ(At(image, {BlankPoint(3).x(), ctrl.rowViewportPosition(3)}), CDataListRowDelegate::kRowLine);
    EXPECT_EQ(At(image, {BlankPoint(3).x(), ctrl.rowViewportPosition(3) + 1}), QColor(Qt::white));
    EXPECT_TRUE(TitleCellHas(image, 3, QColor(105, 105, 105)));

    ctrl.setEnabled(false);
    image = Grab();
    EXPECT_EQ(At(image, BlankPoint(3)), CDataListRowDelegate::kDisabledBackground);
    EXPECT_EQ(At(image, BlankPoint(0)), CDataListRowDelegate::kCurrentBackground);
    EXPECT_EQ(At(image, BlankPoint(2)), CDataListRowDelegate::kSelectedBackground);
    ctrl.setEnabled(true);

    ctrl.SetRowTextColor(QColor(255, 0, 0));
    EXPECT_TRUE(TitleCellHas(Grab(), 3, QColor(255, 0, 0)));
}

TEST_F(DataListPaintingTest, LongTextEndsInAnEllipsis)
{
    CPlayListItem item = CPlayListItem::ForLocation("/m/long.mkv");
    item.SetTitle(std::string(200, 'W'));
    list.AddItem(item);
    ctrl.RefreshCount();
    const QModelIndex index = ctrl.model()->index(5, CPlayList::kColumnTitle);
    QStyleOptionViewItem option;
    option.initFrom(&ctrl);
    option.rect = ctrl.visualRect(index);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.translate(-option.rect.topLeft());
    ctrl.itemDelegate()->paint(&painter, option, index);
    painter.end();
    // The text stops short of the cell's right edge: the rest is the row's background.
    const int y = option.rect.height() / 2;
    EXPECT_EQ(image.pixelColor(option.rect.width() - 3, y), QColor(Qt::white));
}

TEST_F(DataListPaintingTest, EmptyListShowsItsTextOnTheListBackground)
{
    list.ClearAll();
    ctrl.RefreshCount();
    ctrl.SetBackgroundColor(QColor(255, 250, 250));
    const QImage image = Grab();
    EXPECT_EQ(At(image, {3, 3}), QColor(255, 250, 250));
    int dark = 0;
    const int middle = ctrl.viewport()->height() / 2;
    for (int y = middle - 8; y <= middle + 8; ++y) {
        for (int x = 0; x < ctrl.viewport()->width(); ++x) dark += At(image, {x, y}).lightness() < 80;
    }
    EXPECT_GT(dark, 20);  // the empty text, centred
}

TEST_F(DragScrollTest, ScrollsNearTheEdgesAndOtherwiseOffersTheRowUnderTheCursor)
{
    const int bottom = ctrl.viewport()->height() - 5;
    EXPECT_FALSE(MoveTo(bottom));  // scrolling, no drop here
    EXPECT_EQ(Scrolled(), 0);      // not before the pause
    QTRY_COMPARE_WITH_TIMEOUT(Scrolled() >= 1, true, 2000);
    const int middle = ctrl.rowViewportPosition(ctrl.rowAt(0) + 2) + 10;
    EXPECT_TRUE(MoveTo(middle));
    EXPECT_EQ(lastAction, Qt::CopyAction);  // files from outside are copied, never moved
    EXPECT_EQ(ctrl.HotRow(), ctrl.rowAt(middle));
    const int stopped = Scrolled();
    QTest::qWait(3 * CDataListCtrl::kDragScrollDelayMs);
    EXPECT_EQ(Scrolled(), stopped);

    Select({ctrl.rowAt(middle)});
    EXPECT_FALSE(MoveTo(middle));  // nothing lands on a selected row

    EXPECT_FALSE(MoveTo(5));
    QTRY_COMPARE_WITH_TIMEOUT(Scrolled(), 0, 5000);
    EXPECT_TRUE(MoveTo(5));  // at the top already: an ordinary drop target
}
