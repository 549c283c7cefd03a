// SPDX-License-Identifier: GPL-3.0-or-later
// The list control's drag and drop: rows dragged out as text, moved within the list, files dropped
// in from outside, and scrolling while a drag rests near the top or bottom edge.
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>

#include "playlist/natural_order.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/playlist_table_model.h"

void CDataListCtrl::startDrag(Qt::DropActions supportedActions)
{
    if (SelectedRows().empty()) return;
    auto* mime = new QMimeData;
    mime->setText(SelectedRowsText(false));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    m_dragging = true;
    const QModelIndex focus = currentIndex();
    const Qt::DropAction done = drag->exec(supportedActions | Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    m_dragging = false;
    EndDragOver();
    if (done == Qt::IgnoreAction && focus.isValid())
        selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
}

void CDataListCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

int CDataListCtrl::DragScrollDirection(const QPoint& pos) const
{
    const int rows = m_model->rowCount();
    const QScrollBar* bar = verticalScrollBar();
    if (rows == 0) return 0;
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = rows - 1;
    const int firstBottom = rowViewportPosition(first) + rowHeight(first);
    const int lastTop = rowViewportPosition(last);
    if (pos.y() < firstBottom && bar->value() > bar->minimum()) return -1;
    if (pos.y() > lastTop && bar->value() < bar->maximum()) return 1;
    return 0;
}

void CDataListCtrl::DragScrollStep()
{
    const int direction = DragScrollDirection(m_dragScrollPos);
    if (direction == 0) {
        m_dragScrollTimer.stop();
        return;
    }
    // One row at a time (the bar counts rows).
    verticalScrollBar()->setValue(verticalScrollBar()->value() + direction);
}

void CDataListCtrl::EndDragOver()
{
    m_dragScrollTimer.stop();
    m_hotRow = -1;
    viewport()->update();
}

void CDataListCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    const bool inside = event->source() == this;
    if (!inside && !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (DragScrollDirection(pos) != 0) {
        // Near an edge with more rows beyond it: scroll after a pause; no drop here meanwhile.
        m_dragScrollPos = pos;
        if (!m_dragScrollTimer.isActive()) m_dragScrollTimer.start();
        m_hotRow = -1;
        viewport()->update();
        event->ignore();
        return;
    }
    m_dragScrollTimer.stop();
    const int row = rowAt(pos.y());
    if (row != m_hotRow) {
        m_hotRow = row;
        viewport()->update();
    }
    if (row >= 0 && selectionModel()->isRowSelected(row, QModelIndex())) {
        event->ignore();
        return;
    }
    // Files from outside are copied in: a move would tell the file manager to delete them.
    event->setDropAction(inside ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void CDataListCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    EndDragOver();
    QTableView::dragLeaveEvent(event);
}

void CDataListCtrl::dropEvent(QDropEvent* event)
{
    EndDragOver();
    if (event->source() == this) {
        // Rows dropped below the last row go to the end.
        const int row = rowAt(event->position().toPoint().y());
        const int target = row >= 0 ? row : m_list->DisplayedCount() - 1;
        if (MoveSelectedTo(target)) {
            scrollTo(m_model->index(target, 0));
            selectionModel()->setCurrentIndex(m_model->index(target, 0), QItemSelectionModel::NoUpdate);
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // One batch in the order dropped: folders recursively, playlists imported, other files added;
    // subtitle files go to the playing media. Nothing plays.
    std::vector<std::string> paths;
    QStringList subtitles;
    const std::string& subtitleFilter = m_list->Settings().subtitleSearchFilter;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir() && ExtensionInList(path.toStdString(), subtitleFilter))
            subtitles << path;
        else
            paths.push_back(path.toStdString());
    }
    if (!paths.empty()) m_list->AddFiles(paths);
    m_model->Refresh();
    if (!subtitles.isEmpty()) emit SubtitleFilesDropped(subtitles);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
