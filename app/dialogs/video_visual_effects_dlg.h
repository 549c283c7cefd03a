// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;

// "Video effects": contrast, brightness and saturation of the picture, on the engine's effects
// option. Values are hundredths of the engine's (contrast 100 is 1.0).
class CVideoVisualEffectsDlg : public QDialog {
    Q_OBJECT
public:
    struct Values {
        bool enabled = false;
        int contrast = 100;    // -200 to 200
        int brightness = 0;    // -100 to 100
        int saturation = 100;  // 0 to 300
    };

    explicit CVideoVisualEffectsDlg(const Values& initial, QWidget* parent = nullptr);

    Values CurrentValues() const;
    // Called by "Apply" with the values on the dialog.
    void SetApplyHandler(std::function<void(const Values&)> handler) { m_apply = std::move(handler); }

    // "Default": the neutral picture; the check box stays as it is.
    void OnDefault();
    void OnApply();

private:
    QSlider* AddSlider(const QString& caption, int minimum, int maximum, int value, const char* name);
    void EnableControls(bool on);

    QCheckBox* m_enable = nullptr;
    QGroupBox* m_group = nullptr;
    QSlider* m_contrast = nullptr;
    QSlider* m_brightness = nullptr;
    QSlider* m_saturation = nullptr;
    std::function<void(const Values&)> m_apply;
};
