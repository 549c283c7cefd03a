// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/custom_theme.h"

#include <QToolTip>

#include "app/settings/app_settings.h"
#include "playlist/widgets/data_list_ctrl.h"

namespace CustomTheme {

namespace {

// Converts each of the nineteen theme colours of the settings from COLORREF. The caption pair is
// also kept as QRgb (0xAARRGGBB) through rgba(); since FromColorRef makes opaque colours, the
// alpha byte is always 0xFF.
CustomPalette Fill(const CAppSettings& s)
{
    CustomPalette p;
    p.text = FromColorRef(s.CustomTheme_TextClr);
    p.background = FromColorRef(s.CustomTheme_BkClr);
    p.disabledText = FromColorRef(s.CustomTheme_DisabledTextClr);
    p.highlightMenuItem = FromColorRef(s.CustomTheme_HightlightMenuItemClr);
    p.highlightText = FromColorRef(s.CustomTheme_HightlightTextClr);
    p.gradientStart = FromColorRef(s.CustomTheme_GradientStartClr);
    p.gradientFinish = FromColorRef(s.CustomTheme_GradientFinishClr);
    p.autoHideButtonBackground = FromColorRef(s.CustomTheme_AutoHideBtnBkClr);
    p.autoHideButtonText = FromColorRef(s.CustomTheme_AutoHideBtnTextClr);
    p.statusBarBackground = FromColorRef(s.CustomTheme_StatusBarBkClr);
    p.statusBarText = FromColorRef(s.CustomTheme_StatusBarTextClr);
    p.tooltipBackground = FromColorRef(s.CustomTheme_TooltipBkClr);
    p.tooltipText = FromColorRef(s.CustomTheme_TooltipTextClr);
    p.captionBackground = FromColorRef(s.CustomTheme_CaptionBkClr);
    p.captionText = FromColorRef(s.CustomTheme_CaptionTextClr);
    p.sliderChannel = FromColorRef(s.CustomTheme_SliderChannelClr);
    p.sliderChannelProgress = FromColorRef(s.CustomTheme_SliderChannelProgressClr);
    p.sliderThumbLine = FromColorRef(s.CustomTheme_SliderThumbLineClr);
    p.sliderThumbFill = FromColorRef(s.CustomTheme_SliderThumbFillClr);
    p.captionBackgroundArgb = p.captionBackground.rgba();
    p.captionTextArgb = p.captionText.rgba();
    return p;
}

CustomPalette& Current()
{
    // Built once, on the first call, from a default-constructed CAppSettings, so Palette() before
    // any Apply gives the default colours. Apply later overwrites this same object.
    static CustomPalette palette = Fill(CAppSettings());
    return palette;
}

QString Name(const QColor& c)
{
    // "#RRGGBB" with no alpha, the form the style sheets below expect.
    return c.name(QColor::HexRgb);
}

}  // namespace

// Reads a COLORREF as 0x00BBGGRR: the low byte is red, the next green, the third blue, and the top
// byte is dropped. For example 0x00332211 gives red 0x11, green 0x22, blue 0x33, always fully
// opaque.
QColor FromColorRef(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

const CustomPalette& Palette()
{
    return Current();
}

void Apply(const CAppSettings& settings)
{
    // Overwrites the shared palette in place, so a reference taken earlier from Palette() reads
    // the new colours. Widgets already painted or given a style sheet change only when they
    // repaint or are given a new sheet.
    Current() = Fill(settings);
}

QString MenuStyleSheet(const CustomPalette& p)
{
    // The multi-argument arg() fills %1 to %8 in one pass: %1 background, %2 text, %3 and %4 the
    // left-to-right gradient of a selected menu-bar item, %5 the selected text, %6 disabled text
    // and separators, %7 the popup border (the auto-hide button background), %8 a selected popup
    // item.
    return QStringLiteral(
               "QMenuBar { background: %1; color: %2; }"
               "QMenuBar::item { background: transparent; color: %2; padding: 3px 8px; }"
               "QMenuBar::item:selected, QMenuBar::item:pressed {"
               " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %3, stop:1 %4); color: %5; }"
               "QMenuBar::item:disabled { color: %6; }"
               "QMenu { background: %1; color: %2; border: 1px solid %7; }"
               "QMenu::item { padding: 4px 24px 4px 24px; }"
               "QMenu::item:selected { background: %8; color: %5; }"
               "QMenu::item:disabled { color: %6; }"
               "QMenu::separator { height: 1px; background: %6; margin: 3px 6px; }")
        .arg(Name(p.background), Name(p.text), Name(p.gradientStart), Name(p.gradientFinish), Name(p.highlightText),
             Name(p.disabledText), Name(p.autoHideButtonBackground), Name(p.highlightMenuItem));
}

QString StatusBarStyleSheet(const CustomPalette& p)
{
    // The labels are made transparent so that they show the bar's own background behind the text
    // (%1 the bar background, %2 its text).
    return QStringLiteral(
               "QStatusBar { background: %1; color: %2; }"
               "QStatusBar QLabel { background: transparent; color: %2; }"
               "QStatusBar::item { border: none; }")
        .arg(Name(p.statusBarBackground), Name(p.statusBarText));
}

namespace {

// Every theme colour with its Dark value (COLORREF, 0x00BBGGRR).
struct PresetColour {
    // A pointer to member, so one table can both write the settings (ApplyPreset) and compare them
    // (PresetOf).
    int CAppSettings::*member;
    int dark;
};
// Holds only the Dark values. The Light values are whatever a default-constructed CAppSettings
// holds, so changing a default changes the Light preset too.
constexpr PresetColour kPresetColours[] = {
    {&CAppSettings::CustomTheme_TextClr, 0xE6E6E6},
    {&CAppSettings::CustomTheme_BkClr, 0x262626},
    {&CAppSettings::CustomTheme_StatusBarBkClr, 0x1C1C1C},
    {&CAppSettings::CustomTheme_StatusBarTextClr, 0xDCDCDC},
    {&CAppSettings::CustomTheme_AutoHideBtnBkClr, 0x3A3A3A},
    {&CAppSettings::CustomTheme_AutoHideBtnTextClr, 0xE6E6E6},
    {&CAppSettings::CustomTheme_DisabledTextClr, 0x7A7A7A},
    {&CAppSettings::CustomTheme_GradientStartClr, 0x4A4A4A},
    {&CAppSettings::CustomTheme_GradientFinishClr, 0x4A4A4A},
    {&CAppSettings::CustomTheme_HightlightMenuItemClr, 0x6E4A2A},
    {&CAppSettings::CustomTheme_HightlightTextClr, 0xFFFFFF},
    {&CAppSettings::CustomTheme_SliderChannelClr, 0x5A5A5A},
    {&CAppSettings::CustomTheme_SliderChannelProgressClr, 0xE0A060},
    {&CAppSettings::CustomTheme_SliderThumbFillClr, 0x262626},
    {&CAppSettings::CustomTheme_SliderThumbLineClr, 0xE0A060},
    {&CAppSettings::CustomTheme_TooltipBkClr, 0x303030},
    {&CAppSettings::CustomTheme_TooltipTextClr, 0xE6E6E6},
    {&CAppSettings::CustomTheme_CaptionBkClr, 0x1C1C1C},
    {&CAppSettings::CustomTheme_CaptionTextClr, 0xE6E6E6},
};

}  // namespace

void ApplyPreset(CAppSettings& settings, Preset preset)
{
    // A fresh default-constructed settings object supplies the Light value of each member.
    const CAppSettings light;
    // Writes only the members in the table. Every other setting keeps its value.
    for (const PresetColour& c : kPresetColours) settings.*c.member = preset == Preset::Dark ? c.dark : light.*c.member;
}

int PresetOf(const CAppSettings& settings)
{
    // Light is tried first. The result is the enum's value as an int: 0 for Light, 1 for Dark.
    for (const Preset preset : {Preset::Light, Preset::Dark}) {
        CAppSettings candidate;
        ApplyPreset(candidate, preset);
        bool same = true;
        // `same` stays false after the first mismatch. A preset is reported only when all nineteen
        // members match exactly.
        for (const PresetColour& c : kPresetColours) same = same && settings.*c.member == candidate.*c.member;
        if (same) return static_cast<int>(preset);
    }
    // Any colour that differs from both presets counts as the user's own.
    return -1;
}

bool IsDark(const QColor& background)
{
    // HSL lightness runs from 0 to 255. A grey of 60 counts as dark, a grey of 100 does not.
    return background.lightness() < 80;
}

QColor IconColorFor(const QColor& background)
{
    // This threshold is higher than IsDark's. Backgrounds with a lightness from 80 to 139 get
    // light pictures even though IsDark does not count them as dark.
    return background.lightness() < 140 ? QColor(240, 240, 240) : QColor(40, 40, 40);
}

DataListColors ListColorsFor(const CustomPalette& p)
{
    // Any background that is not dark gets the list's own light colours, whatever the theme's
    // other colours are.
    if (!IsDark(p.background)) return CDataListCtrl::LightColors();
    // The selection a quarter of the way from the background to the text: it stands out from the
    // rows and keeps the light text readable (lighter() leaves a black background black).
    const auto toward = [&](int from, int to) { return from + (to - from) / 4; };
    // Each channel moves a quarter of the way with integer division. For example, background 38
    // and text 230 give 38 + 192/4 = 86. Text darker than the background moves the value down
    // instead.
    const QColor selected(toward(p.background.red(), p.text.red()), toward(p.background.green(), p.text.green()),
                          toward(p.background.blue(), p.text.blue()));
    // The second colour is the background made 30 percent lighter. The fourth is fixed, whatever
    // the theme.
    return {p.background, p.background.lighter(130), p.text, QColor(40, 70, 110), selected};
}

QPalette ToolTipPalette(const CustomPalette& p)
{
    // Starts from the current tool tip palette, so every role other than these two keeps its
    // present value.
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, p.tooltipBackground);
    palette.setColor(QPalette::ToolTipText, p.tooltipText);
    return palette;
}

}  // namespace CustomTheme
