// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist in each theme preset, as drawn: the playing row bold with a play mark in the "#"
// column, the selection in the theme's colours, and text readable on every row background.
#include <cmath>

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>

#include "app/settings/app_settings.h"
#include "app/view/custom_theme.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"

namespace {

int g_argc = 1;
char g_name[] = "custom_theme_test";
char* g_argv[] = {g_name, nullptr};

// WCAG's contrast ratio of two colours (1 to 21).
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ListInTheme : public ::testing::TestWithParam<CustomTheme::Preset> {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            CPlayListItem item = CPlayListItem::ForLocation("/m/" + std::to_string(i) + ".mkv");
            item.SetTitle("Same title");
            list.AddItem(item);
        }
        ctrl.resize(900, 300);
        ctrl.show();
        ctrl.RefreshCount();
        CAppSettings settings;
        CustomTheme::ApplyPreset(settings, GetParam());
        CustomTheme::Apply(settings);
        colors = CustomTheme::ListColorsFor(CustomTheme::Palette());
        ctrl.SetColors(colors);
    }

    QImage Grab() { return ctrl.viewport()->grab().toImage(); }

    QRect Cell(int row, int column) const
    {
        return {ctrl.columnViewportPosition(column), ctrl.rowViewportPosition(row), ctrl.columnWidth(column),
                CDataListCtrl::kRowHeight};
    }

    // Pixels of a cell that stand out from its background: the drawn text.
    static int Ink(const QImage& image, const QRect& cell, const QColor& background)
    {
        int ink = 0;
        for (int y = cell.top() + 1; y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                ink += std::abs(c.lightness() - background.lightness()) > 60;
            }
        }
        return ink;
    }

    QApplication qt{g_argc, g_argv};
    CPlayList list;
    CDataListCtrl ctrl{&list};
    DataListColors colors;
};

}  // namespace

// Regression: the Dark theme's selected row kept the light list's grey behind light text.
TEST_P(ListInTheme, PlayingRowIsBoldWithAPlayMarkAndEveryRowIsReadable)
{
    for (const QColor& background : {colors.rows, colors.current, colors.selected})
        EXPECT_GE(Contrast(colors.text, background), 3.0) << background.name().toStdString();
    EXPECT_NE(colors.selected.rgb(), colors.rows.rgb());
    EXPECT_NE(colors.selected.rgb(), colors.current.rgb());
    EXPECT_NE(colors.current.rgb(), colors.rows.rgb());

    const QRect number0 = Cell(0, CPlayList::kColumnNumber), title0 = Cell(0, CPlayList::kColumnTitle);
    const QImage plain = Grab();
    list.SetCurrentMarker(0, true);
    ctrl.selectionModel()->select(ctrl.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage marked = Grab();
    // The backgrounds by state, beside the title's text (which ends well before the cell does).
    const auto blank = [&](int row) {
        return marked.pixelColor(Cell(row, CPlayList::kColumnTitle).topRight() + QPoint(-4, 20));
    };
    EXPECT_EQ(blank(0).rgb(), colors.current.rgb());
    EXPECT_EQ(blank(1).rgb(), colors.selected.rgb());
    EXPECT_EQ(blank(2).rgb(), colors.rows.rgb());
    // The same title bold takes more ink; the play mark adds a filled triangle before the number.
    const int plainTitle = Ink(plain, title0, colors.rows), boldTitle = Ink(marked, title0, colors.current);
    EXPECT_GT(boldTitle, plainTitle * 11 / 10) << plainTitle << " " << boldTitle;
    const int plainNumber = Ink(plain, number0, colors.rows), markedNumber = Ink(marked, number0, colors.current);
    EXPECT_GT(markedNumber, plainNumber + 25) << plainNumber << " " << markedNumber;
}

INSTANTIATE_TEST_SUITE_P(Presets, ListInTheme, ::testing::Values(CustomTheme::Preset::Light, CustomTheme::Preset::Dark),
                         [](const auto& info) { return info.param == CustomTheme::Preset::Dark ? "Dark" : "Light"; });
