// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "app/dialogs/video_visual_effects_dlg.h"

namespace {

// QApplication keeps references to argc and argv, so they live at namespace scope to outlast the
// app object built in the test.
int g_argc = 1;
char g_name[] = "video_visual_effects_dlg_test";
char* g_argv[] = {g_name, nullptr};

TEST(VideoVisualEffectsDlg, StartsFromTheValuesResetsAndAppliesThem)
{
    QApplication app(g_argc, g_argv);
    // The braces fill enabled, contrast, brightness and saturation in that order, as the checks on
    // applied[0] below confirm: 150, -20 and 250 come back unchanged.
    CVideoVisualEffectsDlg dialog({false, 150, -20, 250});
    auto* enable = dialog.findChild<QCheckBox*>("EnableEffects");
    auto* contrast = dialog.findChild<QSlider*>("Contrast");
    auto* saturation = dialog.findChild<QSlider*>("Saturation");
    ASSERT_TRUE(enable && contrast && saturation);
    EXPECT_EQ(contrast->minimum(), -200);
    EXPECT_EQ(contrast->maximum(), 200);
    EXPECT_EQ(saturation->maximum(), 300);
    EXPECT_EQ(contrast->value(), 150);
    // Effects start switched off, so the sliders start disabled until the check box is ticked.
    EXPECT_FALSE(contrast->isEnabled()) << "the check box switches the group";
    enable->setChecked(true);
    EXPECT_TRUE(contrast->isEnabled());

    std::vector<CVideoVisualEffectsDlg::Values> applied;
    dialog.SetApplyHandler([&](const CVideoVisualEffectsDlg::Values& v) { applied.push_back(v); });
    dialog.findChild<QPushButton*>("Apply")->click();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].enabled);
    EXPECT_EQ(applied[0].contrast, 150);
    EXPECT_EQ(applied[0].brightness, -20);
    EXPECT_EQ(applied[0].saturation, 250);

    // Default puts the three sliders back to 100, 0 and 100 without applying them, and leaves the
    // check box as it was.
    dialog.findChild<QPushButton*>("Default")->click();
    const CVideoVisualEffectsDlg::Values reset = dialog.CurrentValues();
    EXPECT_TRUE(reset.enabled) << "Default leaves the check box";
    EXPECT_EQ(reset.contrast, 100);
    EXPECT_EQ(reset.brightness, 0);
    EXPECT_EQ(reset.saturation, 100);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("Apply")->isDefault());
}

}  // namespace
