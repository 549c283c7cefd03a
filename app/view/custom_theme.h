// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class CAppSettings;
struct DataListColors;

// The window's colours: the nineteen theme colours of the settings, filled by the theme
// application and read by every self-drawn part when it paints.
struct CustomPalette {
    QColor text, background, disabledText;
    QColor highlightMenuItem, highlightText, gradientStart, gradientFinish;
    QColor autoHideButtonBackground, autoHideButtonText;
    QColor statusBarBackground, statusBarText;
    QColor tooltipBackground, tooltipText;
    QColor captionBackground, captionText;
    QColor sliderChannel, sliderChannelProgress, sliderThumbLine, sliderThumbFill;
    // The caption colours as opaque ARGB.
    unsigned captionBackgroundArgb = 0, captionTextArgb = 0;
};

namespace CustomTheme {

// A COLORREF (0x00BBGGRR) as a colour.
QColor FromColorRef(int colorRef);
// The process-wide palette (the settings' defaults until the first Apply).
const CustomPalette& Palette();
// Copies the settings' theme colours into the palette.
void Apply(const CAppSettings& settings);
// Style sheets for the menu bar and popup menus, and for the status bar. Set on those widgets
// only: a sheet on the window would replace the palettes of everything inside it.
QString MenuStyleSheet(const CustomPalette& palette);
QString StatusBarStyleSheet(const CustomPalette& palette);
// The application's tool tip palette.
QPalette ToolTipPalette(const CustomPalette& palette);

// Named sets of the theme colours: Light (the defaults) and Dark.
enum class Preset { Light, Dark };
void ApplyPreset(CAppSettings& settings, Preset preset);
// The preset whose colours the settings hold now, or -1 for colours of the user's own.
int PresetOf(const CAppSettings& settings);
// Whether a background is dark enough for light text and pictures on it.
bool IsDark(const QColor& background);
// Control-bar pictures drawn in one colour that stands out from the bar.
QColor IconColorFor(const QColor& background);
// The playlist's colours: a dark theme's own, on a light one the list's light colours.
DataListColors ListColorsFor(const CustomPalette& palette);

}  // namespace CustomTheme
