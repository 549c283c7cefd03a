// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// What the delegate asks of the list it draws: the rows' states and the theme's colours.
class IDataListRows {
public:
    virtual bool IsCurrentRow(int row) const = 0;  // the playing entry
    virtual bool IsMissingRow(int row) const = 0;  // its file was not found
    virtual int FocusRow() const = 0;
    virtual bool RowsEnabled() const = 0;
    virtual QColor RowColor() const = 0;
    virtual QColor CurrentRowColor() const = 0;
    virtual QColor SelectedRowColor() const = 0;
    virtual QColor RowTextColor() const = 0;

protected:
    IDataListRows() = default;
    ~IDataListRows() = default;
    IDataListRows(const IDataListRows&) = default;
    IDataListRows& operator=(const IDataListRows&) = default;
    IDataListRows(IDataListRows&&) = default;
    IDataListRows& operator=(IDataListRows&&) = default;
};

// Everything a theme gives the list at once.
struct DataListColors {
    QColor background;  // the list's own, below the last row
    QColor rows;
    QColor text;
    QColor current;  // the playing row
    QColor selected;
};

// Draws the rows of the playlist list control: the current entry, selected, focused and disabled
// rows get their own backgrounds; text in the control's row text colour (grey for a missing
// file, bold with a play mark for the current entry), elided at the end; a one-pixel line along
// the top of every row.
class CDataListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static const QColor kCurrentBackground;
    static const QColor kSelectedBackground;  // on a light list
    static const QColor kDisabledBackground;
    static const QColor kRowLine;
    static const QColor kMissingText;  // a row whose file was not found

    static constexpr int kRowHeight = 45;

    CDataListRowDelegate(const IDataListRows& rows, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The background a row gets, by its state.
    QColor RowBackground(int row, bool selected, bool enabled) const;

private:
    const IDataListRows& m_rows;
};
