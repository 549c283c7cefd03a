// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/custom_visual_manager.h"

#include <QPainter>
#include <QStyleOptionDockWidget>

#include "app/view/custom_theme.h"

void CCustomVisualManager::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    // This is null when the option is not a dock widget option.
    const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
    // Anything other than a dock widget title that has its proper option is drawn by the base
    // style.
    if (element != CE_DockWidgetTitle || !title) return QProxyStyle::drawControl(element, option, painter, widget);
    const CustomPalette& palette = CustomTheme::Palette();
    // save/restore keeps the pen set here from leaking into the style's later drawing.
    painter->save();
    painter->fillRect(option->rect, palette.autoHideButtonBackground);
    painter->setPen(palette.autoHideButtonText);
    // The style's own text area of the title bar. The title is shortened with "..." to fit its
    // width on one line.
    const QRect text = subElementRect(SE_DockWidgetTitleBarText, option, widget);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(title->title, Qt::ElideRight, text.width()));
    painter->restore();
}
