// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// Draws the framework parts the theme reaches through the style rather than a style sheet (a sheet
// would replace the palettes of everything inside): the caption of a docking pane, filled in the
// auto-hide button background with its title in the auto-hide button text. Set on the pane only,
// so the pane's contents keep their own style.
class CCustomVisualManager : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
