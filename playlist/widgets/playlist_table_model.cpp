// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/widgets/playlist_table_model.h"

#include "platform/string_table.h"
#include "playlist/play_list.h"

CPlaylistTableModel::CPlaylistTableModel(CPlayList* list, QObject* parent) : QAbstractTableModel(parent), m_list(list)
{}

int CPlaylistTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children, so the view never expands anything.
    return parent.isValid() ? 0 : m_list->DisplayedCount();
}

int CPlaylistTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CPlayList::kColumnCount;
}

QVariant CPlaylistTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The tooltip carries the same text, so a cell cut short by an ellipsis shows in full
            // on hover.
            return QString::fromStdString(m_list->CellText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QString CPlaylistTableModel::HeaderText(int column)
{
    struct Header {
        int id;
        const char* text;
    };
    static const Header kHeaders[CPlayList::kColumnCount] = {
        {0, "#"},       {182, "Title"},        {186, "Duration"}, {187, "Artist"},
        {188, "Album"}, {189, "Track Number"}, {201, "Genre"},    {190, "Description"},
    };
    // Out-of-range columns get an empty header.
    if (column < 0 || column >= CPlayList::kColumnCount) return {};
    // An id of 0 skips the string table, so "#" is always the built-in text; an empty lookup also
    // falls back to the built-in text.
    const QString text = kHeaders[column].id ? Str(kHeaders[column].id) : QString();
    return text.isEmpty() ? QString::fromLatin1(kHeaders[column].text) : text;
}

QVariant CPlaylistTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is handled here; row headers and other roles go to the base
    // class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return HeaderText(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CPlaylistTableModel::flags(const QModelIndex& index) const
{
    // The empty area below the last row has an invalid index; keeping it drop-enabled lets rows
    // and files be dropped there.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions CPlaylistTableModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

QModelIndexList CPlaylistTableModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                           Qt::MatchFlags flags) const
{
    // Only the view's keyboard-search pattern is taken over: display role, one hit, wrap and
    // starts-with. Any other search uses the base class.
    const bool typeAhead = role == Qt::DisplayRole && hits == 1 && flags.testFlag(Qt::MatchWrap) &&
                           (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith;
    if (!typeAhead || !start.isValid()) return QAbstractTableModel::match(start, role, value, hits, flags);
    QString typed = value.toString();
    // One letter typed again and again ("bbb") steps through the titles that begin with it; the
    // view already starts such a search on the row after the current one.
    if (typed.size() > 1 && typed.count(typed.front()) == typed.size()) typed.truncate(1);
    const int row = m_list->FindTitlePrefix(typed.toStdString(), start.row());
    if (row < 0) return {};
    // The hit stays in the start column, so the current column does not change.
    return {index(row, start.column())};
}

void CPlaylistTableModel::Refresh()
{
    // An empty reset still makes views drop their selection and ask for counts and cells again.
    beginResetModel();
    endResetModel();
}
