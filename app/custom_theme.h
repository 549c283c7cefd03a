#pragma once

#include <QColor>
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
// The look of the menu bar, popup menus, tool bars, docking pane captions, tool tips and the
// status bar in `palette`'s colours.
QString StyleSheet(const CustomPalette& palette);

}  // namespace CustomTheme
