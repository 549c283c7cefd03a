// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/widgets/data_list_ctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "platform/string_table.h"
#include "playlist/play_list.h"
#include "playlist/widgets/persist_view_config.h"
#include "playlist/widgets/playlist_table_model.h"

// The model wrapper is created with this control as its second argument and is shared by the view,
// the delegate, the menus and every Refresh call below.
CDataListCtrl::CDataListCtrl(CPlayList* list, QWidget* parent)
    : QTableView(parent), m_list(list), m_model(new CPlaylistTableModel(list, this))
{
    setModel(m_model);
    // The delegate draws each row by asking this control, through IDataListRows, for the colours
    // and for the current, missing and focus states of that row.
    setItemDelegate(new CDataListRowDelegate(*this, this));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    // A fixed section size keeps every row at kRowHeight, the same height the delegate draws with.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Columns can be dragged; OnSectionMoved then keeps a dragged visible column out of the block
    // of hidden columns at the front.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    InitColumns();
    // Applying the initial colour here makes the viewport palette match m_backgroundColor before
    // any theme calls SetColors.
    SetBackgroundColor(m_backgroundColor);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);  // the hot row shows where rows land
    setAutoScroll(false);          // drags scroll by our own rule
    setDragDropMode(QAbstractItemView::DragDrop);
    // While the timer runs, DragScrollStep is called every kDragScrollDelayMs milliseconds; this
    // is the scrolling used in place of the disabled auto-scroll.
    m_dragScrollTimer.setInterval(kDragScrollDelayMs);
    connect(&m_dragScrollTimer, &QTimer::timeout, this, &CDataListCtrl::DragScrollStep);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CDataListCtrl::OnHeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &CDataListCtrl::OnSectionMoved);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { PlaySelectionMark(); });
    // Every model reset brings the header arrow and m_sortColumn/m_ascending back in line with the
    // playlist's actual displayed order.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CDataListCtrl::ShowSortMark);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is built anew on each right-click, so check marks and profiles reflect the
        // current state; deleteLater frees it once control returns to the event loop after exec.
        QMenu* menu = BuildHeaderMenu(this);
        menu->exec(horizontalHeader()->mapToGlobal(at));
        menu->deleteLater();
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // With rows present, a right-click on the empty area below them shows no menu. On an empty
        // list the menu still opens, so the add commands stay reachable.
        if (m_list->DisplayedCount() > 0 && !indexAt(at).isValid()) return;
        QMenu* menu = BuildRowMenu(this);
        menu->exec(viewport()->mapToGlobal(at));
        menu->deleteLater();
    });
}

CDataListCtrl::~CDataListCtrl()
{
    // Without an attached store the layout is not saved anywhere.
    if (m_store) SaveColumnLayout(*m_store);
}

void CDataListCtrl::SetRowTextColor(const QColor& color)
{
    m_rowTextColor = color;
    viewport()->update();
}

const QColor CDataListCtrl::kLightBackground(255, 250, 250);
const QColor CDataListCtrl::kLightText(105, 105, 105);

DataListColors CDataListCtrl::LightColors()
{
    return {kLightBackground, Qt::white, kLightText, CDataListRowDelegate::kCurrentBackground,
            CDataListRowDelegate::kSelectedBackground};
}

// The row colours are only stored here; the viewport update in SetRowTextColor is what repaints
// them.
void CDataListCtrl::SetColors(const DataListColors& colors)
{
    m_rowColor = colors.rows;
    m_currentRowColor = colors.current;
    m_selectedRowColor = colors.selected;
    SetRowTextColor(colors.text);
    SetBackgroundColor(colors.background);
}

// The viewport is painted with the Base role, and auto-fill is what makes it paint that colour
// behind and below the rows.
void CDataListCtrl::SetBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

QMenu* CDataListCtrl::BuildRowMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Commands that act on rows are disabled when nothing is displayed; adding files or a folder
    // is always enabled.
    const bool any = m_list->DisplayedCount() > 0;
    auto add = [&](const QString& text, bool enabled, auto handler) {
        QAction* action = menu->addAction(text);
        action->setEnabled(enabled);
        // The action is connected with this control as its context object, so the handler stops
        // being called once the control is destroyed.
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(tr("&Open"), any, [this] { PlaySelectionMark(); });
    add(tr("Add file(s)..."), true, [this] { emit AddFilesRequested(); });
    add(tr("Add folder..."), true, [this] { emit AddFolderRequested(); });
    // Acts on the current row (the selection mark), not on the whole selection; an empty location
    // emits nothing.
    add(tr("&Media location..."), any, [this] {
        const QModelIndex current = currentIndex();
        const std::string location = current.isValid() ? m_list->ItemAt(current.row()).Location() : std::string();
        if (!location.empty()) emit MediaLocationRequested(QString::fromStdString(location));
    });
    add(tr("Delete from playlist"), any, [this] { DeleteSelected(); });
    add(tr("Clear playlist"), any, [this] {
        m_list->ClearAll();
        m_model->Refresh();
    });
    QMenu* copy = menu->addMenu(tr("Copy to clipboard"));
    QAction* title = copy->addAction(tr("Title"));
    title->setEnabled(any);
    connect(title, &QAction::triggered, this, [this] { CopyTitleToClipboard(); });
    QAction* location = copy->addAction(tr("Media location"));
    location->setEnabled(any);
    connect(location, &QAction::triggered, this, [this] { CopyLocationToClipboard(); });
    return menu;
}

void CDataListCtrl::RefreshCount()
{
    m_model->Refresh();
    viewport()->update();
}

void CDataListCtrl::NotifyMetadataUpdated()
{
    // Called from scan worker threads: the queued invocation runs update() later on the viewport's
    // own thread instead of touching the widget here. qOverload picks the argument-less update().
    QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void CDataListCtrl::SetSearchText(const QString& text)
{
    // When a filter is active and has matches, the first match becomes selected and current, so
    // Enter plays it straight away.
    m_list->SetFilter(text.toStdString());
    m_model->Refresh();
    if (m_list->IsFiltered() && m_list->DisplayedCount() > 0) SelectRows(0, 0);
}

void CDataListCtrl::OnHeaderClicked(int column)
{
    // The number column never sorts. A second click on the sorted column reverses the direction
    // and a click on another column starts ascending: column 1 ascending, click 1 gives
    // descending, then click 3 gives ascending.
    if (column != CPlayList::kColumnNumber && SortByColumn(column, column == m_sortColumn ? !m_ascending : true))
        return;
    // Reached when the click did not sort, because the header may already have moved its arrow.
    ShowSortMark();  // the header moves its arrow on any click: back to what is true
}

bool CDataListCtrl::SortByColumn(int column, bool ascending)
{
    // The cursor is restored before the result is checked, so it never stays a wait cursor when
    // the sort is refused.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sorted = m_list->SortByColumn(column, ascending);
    QApplication::restoreOverrideCursor();
    if (!sorted) return false;
    m_model->Refresh();  // shows the sort mark
    return true;
}

// The header's arrow stays only while the rows are in its order: adding or moving entries ends it,
// and the next click on that column sorts ascending again.
void CDataListCtrl::ShowSortMark()
{
    const CPlayList::SortOrder order = m_list->DisplayedSortOrder();
    QHeaderView* header = horizontalHeader();
    // A negative column means no order is in effect; tracking goes back to the number column, so
    // the next click on any sortable column sorts ascending.
    if (order.column < 0) {
        header->setSortIndicatorShown(false);
        m_sortColumn = CPlayList::kColumnNumber;
        m_ascending = true;
        return;
    }
    m_sortColumn = order.column;
    m_ascending = order.ascending;
    header->setSortIndicatorShown(true);
    header->setSortIndicator(order.column, order.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::vector<int> CDataListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    // The selection model gives no useful order; sorting ascending makes front() the topmost
    // selected row and back() the bottom one, which moving relies on.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDataListCtrl::SelectRows(int first, int last)
{
    selectionModel()->clearSelection();
    // The selection is cleared first, so an empty or reversed range leaves nothing selected.
    if (first < 0 || last < first) return;
    const QItemSelection selection(m_model->index(first, 0), m_model->index(last, CPlayList::kColumnCount - 1));
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row to the first row of the block without altering the selection
    // just made.
    selectionModel()->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
}

void CDataListCtrl::DeleteSelected()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    // Clearing before the removal keeps no selection on indices that shift once rows are gone.
    selectionModel()->clearSelection();
    m_list->RemoveRows(rows);
    m_model->Refresh();
}

bool CDataListCtrl::MoveSelectedTo(int target)
{
    const std::vector<int> rows = SelectedRows();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool moved = m_list->MoveRowsTo(rows, target);
    QApplication::restoreOverrideCursor();
    if (!moved) return false;
    m_model->Refresh();
    // The block's first row lands on the target when moving up, its last when moving down.
    const int n = static_cast<int>(rows.size());
    const int count = m_list->DisplayedCount();
    // Rows {5,6,7} to target 2: first=2, so rows 2..4 are selected. Rows {2,3} to target 8 with 10
    // rows: min(8,9)-2+1=7, so 7..8. A target of 12 clamps to 9, giving 8..9.
    const int first = target <= rows.front() ? target : std::max(0, std::min(target, count - 1) - n + 1);
    SelectRows(first, first + n - 1);
    // Auto-scroll is off, so the moved block is brought into view explicitly.
    scrollTo(m_model->index(first, 0));
    return true;
}

void CDataListCtrl::MoveSelectedUp()
{
    const std::vector<int> rows = SelectedRows();
    // Nothing happens when the topmost selected row is already row 0.
    if (!rows.empty() && rows.front() > 0) MoveSelectedTo(rows.front() - 1);
}

void CDataListCtrl::MoveSelectedDown()
{
    const std::vector<int> rows = SelectedRows();
    // Nothing happens when the bottom selected row is already the last displayed row.
    if (!rows.empty() && rows.back() < m_list->DisplayedCount() - 1) MoveSelectedTo(rows.back() + 1);
}

void CDataListCtrl::PlaySelectionMark()
{
    const QModelIndex current = currentIndex();
    // The model receives the displayed row; the repaint then shows the new current-row marker.
    if (current.isValid()) m_list->PlayItemAt(current.row());
    viewport()->update();
}

QString CDataListCtrl::RowText(int row) const
{
    QStringList cells;
    const QHeaderView* header = horizontalHeader();
    // Walking visual positions makes the text follow the user's column order and skip hidden
    // columns; row -1 takes the header titles instead of cell text.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column)) continue;
        cells << (row < 0 ? CPlaylistTableModel::HeaderText(column)
                          : QString::fromStdString(m_list->CellText(row, column)));
    }
    return cells.join(QLatin1Char('\t'));
}

QString CDataListCtrl::SelectedRowsText(bool withHeader) const
{
    QStringList lines;
    if (withHeader) lines << RowText(-1);
    for (int row : SelectedRows()) lines << RowText(row);
    return lines.join(QStringLiteral("\r\n"));
}

void CDataListCtrl::CopyTitleToClipboard() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        QApplication::clipboard()->setText(
            QString::fromStdString(m_list->CellText(current.row(), CPlayList::kColumnTitle)));
}

void CDataListCtrl::CopyLocationToClipboard() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        QApplication::clipboard()->setText(QString::fromStdString(m_list->ItemAt(current.row()).Location()));
}

void CDataListCtrl::keyboardSearch(const QString& search)
{
    // Qt joins the keys typed within the keyboard input interval ("b", "r" look for "br") and moves
    // on to the next match when the same letter is typed again; the model matches titles.
    const QModelIndex before = currentIndex();
    QTableView::keyboardSearch(search);
    // Since auto-scroll is disabled, a match found by type-ahead is scrolled into view here, and
    // only when the current row actually changed.
    if (currentIndex() != before && currentIndex().isValid()) scrollTo(currentIndex());  // no auto-scroll here
}

bool CDataListCtrl::event(QEvent* event)
{
    // Typed letters belong to type-ahead while the list was given the focus (tabbed into), not to
    // the player's one-letter shortcuts ("S" would stop, "R" toggle repeat). A click on a row
    // leaves the letters to the player: a user who clicked a row and presses F wants full screen.
    // The window going and coming back (another window, a menu) keeps what it was. Space and keys
    // with Ctrl or Alt stay commands.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Window activation and popups leave m_typeAhead as it was. Any other focus-in turns it on
        // unless it came from a mouse click, and any other focus-out turns it off. Tab in gives
        // true, a click gives false, switching windows away and back keeps the value.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_typeAhead = event->type() == QEvent::FocusIn && reason != Qt::MouseFocusReason;
    }
    if (event->type() == QEvent::ShortcutOverride && m_typeAhead) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!command && !text.isEmpty() && text.front().isPrint() && !text.front().isSpace()) {
            // Accepting ShortcutOverride makes Qt deliver the key to this view as a key press
            // instead of firing an application shortcut, so it reaches keyboardSearch.
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void CDataListCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Ctrl+C copies only the current row's title; Ctrl with keypad plus fits all columns to their
    // contents; keys not handled here keep the table's navigation and type-ahead.
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected();
    } else if (ctrl && event->key() == Qt::Key_C) {
        CopyTitleToClipboard();
    } else if (ctrl && event->key() == Qt::Key_D) {
        selectionModel()->clearSelection();
    } else if (ctrl && event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        resizeColumnsToContents();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PlaySelectionMark();
    } else {
        QTableView::keyPressEvent(event);
    }
}

void CDataListCtrl::paintEvent(QPaintEvent* event)
{
    // The base class paints the rows first; the empty-list text and the drop line are drawn over
    // them.
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    // MainCount rather than DisplayedCount: a filter that matches nothing shows an empty table
    // without this message, which appears only when the playlist itself is empty.
    if (m_list->MainCount() == 0) {
        const QString empty = Str(184);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextSingleLine, empty);
        return;
    }
    if (m_dragging && m_hotRow >= 0) {
        // During a drag that started here, a 2-pixel line in the highlight colour at the top edge
        // of the hot row marks where the dragged rows will land.
        const int y = rowViewportPosition(m_hotRow);
        painter.fillRect(QRect(0, y, viewport()->width(), 2), palette().color(QPalette::Highlight));
    }
}

bool CDataListCtrl::IsCurrentRow(int row) const
{
    // The delegate's questions go straight to the model by displayed row.
    return m_list->IsCurrentRow(row);
}

bool CDataListCtrl::IsMissingRow(int row) const
{
    return m_list->IsMissingRow(row);
}
