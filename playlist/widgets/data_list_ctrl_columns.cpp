// SPDX-License-Identifier: GPL-3.0-or-later
// The list control's columns: showing and hiding them, the header's context menu and the column
// layout kept in the layout store's profiles.
#include <algorithm>

#include <QHeaderView>
#include <QMenu>

#include "platform/string_table.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/persist_view_config.h"
#include "playlist/widgets/playlist_table_model.h"

namespace {

// Default pixel widths by column index. They are used at construction and when a hidden column
// with no remembered width is shown again.
constexpr int kInitialWidths[CPlayList::kColumnCount] = {75, 250, 75, 125, 125, 75, 150, 150};

// Key("ColumnWidth_", 3) gives "ColumnWidth_3". Stored keys are numbered by display position, not
// by column index.
QString Key(const char* name, int position)
{
    return QString::fromLatin1(name) + QString::number(position);
}

}  // namespace

void CDataListCtrl::InitColumns()
{
    m_columns.assign(CPlayList::kColumnCount, ColumnState{});
    for (int c = 0; c < CPlayList::kColumnCount; ++c) setColumnWidth(c, kInitialWidths[c]);
}

bool CDataListCtrl::IsColumnVisible(int column) const
{
    // A column index outside the range counts as not visible.
    return column >= 0 && column < static_cast<int>(m_columns.size()) && m_columns[column].visible;
}

int CDataListCtrl::HiddenColumnCount() const
{
    return static_cast<int>(
        std::count_if(m_columns.begin(), m_columns.end(), [](const ColumnState& state) { return !state.visible; }));
}

void CDataListCtrl::SetColumnVisible(int column, bool visible)
{
    // Out-of-range columns and requests that do not change the state are ignored.
    if (column < 0 || column >= static_cast<int>(m_columns.size()) || visible == m_columns[column].visible) return;
    QHeaderView* header = horizontalHeader();
    ColumnState& state = m_columns[column];
    // The flag makes OnSectionMoved ignore the sectionMoved signals caused by the moves below.
    m_arrangingColumns = true;
    if (!visible) {
        // Hidden columns wait at the front, out of the way of header drags.
        state.width = columnWidth(column);
        state.position = header->visualIndex(column);
        state.visible = false;
        header->hideSection(column);
        // Hidden columns gather at the front: with n hidden columns they occupy visual positions
        // 0..n-1.
        header->moveSection(header->visualIndex(column), 0);
    } else {
        // Back past the hidden columns, and towards where it stood before, as far as that goes.
        state.visible = true;
        // Counted after this column was marked visible, so it covers only the other hidden
        // columns. With 8 columns and 2 others hidden, an old position of 1 gives target
        // max(2,1)=2 and an old position of 5 gives 5.
        const int hiddenOthers = HiddenColumnCount();
        const int target = std::max(hiddenOthers, std::min(state.position, header->count() - 1));
        header->moveSection(header->visualIndex(column), target);
        header->showSection(column);
        setColumnWidth(column, state.width > 0 ? state.width : kInitialWidths[column]);
    }
    m_arrangingColumns = false;
}

void CDataListCtrl::OnSectionMoved(int column, int /*oldVisual*/, int newVisual)
{
    if (m_arrangingColumns || !IsColumnVisible(column)) return;
    const int firstVisible = HiddenColumnCount();
    // A visible column dragged into the hidden block is pushed to the first visible position; with
    // 2 hidden columns, a drop at 0 ends at 2.
    if (newVisual < firstVisible) {
        m_arrangingColumns = true;
        horizontalHeader()->moveSection(newVisual, firstVisible);
        m_arrangingColumns = false;
    }
}

void CDataListCtrl::SaveColumnLayout(PersistViewConfig& store) const
{
    const QHeaderView* header = horizontalHeader();
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        const ColumnState& state = m_columns[column];
        store.SetIntSetting(Key("ColumnData_", position), column);
        store.SetBoolSetting(Key("ColumnVisible_", position), state.visible);
        // A hidden section reports size 0, so hidden columns store the width remembered when they
        // were hidden.
        store.SetIntSetting(Key("ColumnWidth_", position), state.visible ? header->sectionSize(column) : state.width);
    }
    // The count is read back first on loading and bounds which positions are read.
    store.SetIntSetting(QStringLiteral("ColumnCount"), header->count());
}

void CDataListCtrl::LoadColumnLayout(PersistViewConfig& store)
{
    QHeaderView* header = horizontalHeader();
    const int columns = header->count();
    // Clamped to the header's columns; a missing count reads as 0, which leaves every column
    // unnamed and lays them out in index order.
    const int count = std::clamp(store.GetIntSetting(QStringLiteral("ColumnCount"), 0), 0, columns);
    std::vector<int> order(columns, -1);
    std::vector<bool> named(columns, false);
    // Updates are off so the view does not repaint after each single move.
    setUpdatesEnabled(false);
    m_arrangingColumns = true;
    for (int position = count - 1; position >= 0; --position) {
        const int column = store.GetIntSetting(Key("ColumnData_", position), -1);
        // Walking positions from the last one down, a column named twice keeps its highest
        // position; invalid indices are skipped.
        if (column < 0 || column >= columns || named[column]) continue;
        named[column] = true;
        order[position] = column;
        ColumnState& state = m_columns[column];
        state.visible = store.GetBoolSetting(Key("ColumnVisible_", position), true);
        const int width = store.GetIntSetting(Key("ColumnWidth_", position), 0);
        if (state.visible) {
            header->showSection(column);
            // A visible column without a stored width keeps the one it has.
            if (width > 0) setColumnWidth(column, width);
        } else {
            state.width = width;
            header->hideSection(column);
        }
    }
    // Columns the store does not name fill the free positions in index order.
    int next = 0;
    // If the store names column 2 at position 0 and column 5 at position 1, the unnamed columns
    // 0,1,3,4,6,7 fill positions 2 to 7.
    for (int column = 0; column < columns; ++column) {
        if (named[column]) continue;
        while (order[next] >= 0) ++next;
        order[next] = column;
    }
    // Moving the columns into place left to right leaves the earlier positions settled as later
    // columns move.
    for (int position = 0; position < columns; ++position)
        header->moveSection(header->visualIndex(order[position]), position);
    m_arrangingColumns = false;
    setUpdatesEnabled(true);
}

void CDataListCtrl::AttachLayoutStore(std::unique_ptr<PersistViewConfigProfiles> store)
{
    m_store = std::move(store);
    if (!m_store) return;
    // On the first attach the built-in layout is saved as the defaults before any loading, so the
    // default layout can later be restored from them.
    if (!m_store->HasDefaults()) {
        SaveColumnLayout(m_store->Defaults());
        m_store->AddProfile(QStringLiteral("Default"));
        m_store->AddProfile(QStringLiteral("Special"));
    }
    LoadColumnLayout(*m_store);
}

void CDataListCtrl::ResetColumns()
{
    if (!m_store || !m_store->HasDefaults()) return;
    // The active profile is overwritten with the defaults, then loaded into the header.
    m_store->ResetConfigDefault();
    LoadColumnLayout(*m_store);
}

void CDataListCtrl::SelectProfile(const QString& name)
{
    if (!m_store) return;
    // The current layout is saved into the profile that is still active, so changes made there are
    // kept before switching.
    SaveColumnLayout(*m_store);
    m_store->SetActiveProfile(name);
    LoadColumnLayout(*m_store);
}

QMenu* CDataListCtrl::BuildHeaderMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QMenu* profiles = menu->addMenu(Str(192));
    if (m_store) {
        // A reset entry appears only when defaults exist; each profile entry is checked when it is
        // the active one.
        if (m_store->HasDefaults())
            connect(profiles->addAction(Str(191)), &QAction::triggered, this, [this] { ResetColumns(); });
        const QString active = m_store->GetActiveProfile();
        for (const QString& name : m_store->GetProfiles()) {
            QAction* action = profiles->addAction(name);
            action->setCheckable(true);
            action->setChecked(name == active);
            connect(action, &QAction::triggered, this, [this, name] { SelectProfile(name); });
        }
    }
    // The profiles submenu is disabled when there is no store and so no entries.
    profiles->setEnabled(!profiles->isEmpty());
    for (int column = 0; column < CPlayList::kColumnCount; ++column) {
        QAction* action = menu->addAction(CPlaylistTableModel::HeaderText(column));
        action->setCheckable(true);
        action->setChecked(IsColumnVisible(column));
        action->setData(column);
        // The check state is set before connecting, so building the menu triggers no
        // SetColumnVisible calls.
        connect(action, &QAction::toggled, this, [this, column](bool on) { SetColumnVisible(column, on); });
    }
    return menu;
}
