#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class CAppSettings;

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

}  // namespace CustomTheme
