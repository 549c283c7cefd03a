// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/widgets/data_list_row_delegate.h"

#include <QPainter>

#include "playlist/play_list.h"

namespace {

// The label's inset from the cell edges, as list controls draw their labels.
constexpr int kLabelMargin = 6;

}  // namespace

// The current-row, selected and row-line colours are fixed values; RowBackground below takes the
// current and selected backgrounds from the list instead.
const QColor CDataListRowDelegate::kCurrentBackground(240, 248, 255);
const QColor CDataListRowDelegate::kSelectedBackground(211, 211, 211);
// A disabled row gets this background only when it is neither current, selected nor the focus row.
const QColor CDataListRowDelegate::kDisabledBackground(47, 79, 79);
const QColor CDataListRowDelegate::kRowLine(240, 248, 255);
const QColor CDataListRowDelegate::kMissingText(170, 170, 170);

CDataListRowDelegate::CDataListRowDelegate(const IDataListRows& rows, QObject* parent)
    : QStyledItemDelegate(parent), m_rows(rows)
{}

// Precedence is current, then selected, then focus, then disabled. A selected playing row gets the
// current colour, and the focus row keeps the normal row colour even when the rows are disabled.
QColor CDataListRowDelegate::RowBackground(int row, bool selected, bool enabled) const
{
    if (m_rows.IsCurrentRow(row)) return m_rows.CurrentRowColor();
    if (selected) return m_rows.SelectedRowColor();
    if (m_rows.FocusRow() == row) return m_rows.RowColor();
    if (!enabled) return kDisabledBackground;
    return m_rows.RowColor();
}

void CDataListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Both must hold, so turning the list's rows off greys them while the widget itself stays
    // enabled.
    const bool enabled = (option.state & QStyle::State_Enabled) && m_rows.RowsEnabled();
    // The fill, pen and font set below would otherwise carry over to the next cell painted with
    // the same painter.
    painter->save();
    painter->fillRect(option.rect, RowBackground(index.row(), selected, enabled));
    painter->setPen(kRowLine);
    // The top line is drawn after the fill so the background does not cover it.
    painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    const QRect label = option.rect.adjusted(kLabelMargin, 0, -kLabelMargin, 0);
    QString text = index.data(Qt::DisplayRole).toString();
    // The playing row: a play mark before its number and bold text, readable in every theme.
    const bool current = m_rows.IsCurrentRow(index.row());
    QFont font = option.font;
    if (current) {
        font.setBold(true);
        // Only the number column gets the mark; the other cells of the playing row are only bold.
        if (index.column() == CPlayList::kColumnNumber) text = QStringLiteral("\u25B6 ") + text;
    }
    painter->setFont(font);
    painter->setPen(m_rows.IsMissingRow(index.row()) ? kMissingText : m_rows.RowTextColor());
    // One line, no mnemonic processing, an ellipsis when it does not fit.
    painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, label.width()));
    painter->restore();
}

QSize CDataListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The width is the text's advance plus both margins: text 80 pixels wide asks for 92. The
    // height is always kRowHeight, whatever the font.
    return {option.fontMetrics.horizontalAdvance(text) + 2 * kLabelMargin, kRowHeight};
}
