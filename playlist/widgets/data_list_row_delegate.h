#pragma once

#include <QStyledItemDelegate>

class CDataListCtrl;

// Draws the rows of the playlist list control: the current entry, selected, focused and disabled
// rows get their own backgrounds; text in the control's row text colour (grey for a missing
// file, bold with a play mark for the current entry), elided at the end; a one-pixel line along
// the top of every row.
class CDataListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static const QColor kCurrentBackground;
    static const QColor kSelectedBackground;
    static const QColor kDisabledBackground;
    static const QColor kRowLine;
    static const QColor kMissingText;  // a row whose file was not found

    explicit CDataListRowDelegate(CDataListCtrl* ctrl);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The background a row gets, by its state.
    QColor RowBackground(int row, bool selected, bool enabled) const;

private:
    CDataListCtrl* m_ctrl;
};
