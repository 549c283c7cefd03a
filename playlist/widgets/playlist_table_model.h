// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

class CPlayList;

// The playlist model as a Qt table: rows are the displayed list, columns those of the list control.
// Owner-data style: nothing is copied, every cell is asked of CPlayList on demand.
class CPlaylistTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CPlaylistTableModel(CPlayList* list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    // Type-ahead (the view's keyboard search) looks for titles that begin with the typed text,
    // whichever column the current cell is in, ignoring case in every script.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    CPlayList* List() const { return m_list; }
    // The list changed shape (added, removed, sorted, filtered): the view asks again.
    void Refresh();

    static QString HeaderText(int column);

private:
    CPlayList* m_list;
};
