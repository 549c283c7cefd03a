#include "playlist/widgets/playlist_table_model.h"

#include "platform/string_table.h"
#include "playlist/play_list.h"

CPlaylistTableModel::CPlaylistTableModel(CPlayList* list, QObject* parent) : QAbstractTableModel(parent), m_list(list)
{}

int CPlaylistTableModel::rowCount(const QModelIndex& parent) const
{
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
    if (column < 0 || column >= CPlayList::kColumnCount) return {};
    const QString text = kHeaders[column].id ? Str(kHeaders[column].id) : QString();
    return text.isEmpty() ? QString::fromLatin1(kHeaders[column].text) : text;
}

QVariant CPlaylistTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return HeaderText(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CPlaylistTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions CPlaylistTableModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

void CPlaylistTableModel::Refresh()
{
    beginResetModel();
    endResetModel();
}
