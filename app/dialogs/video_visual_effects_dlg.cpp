// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/video_visual_effects_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// These are the default-constructed Values: contrast 100, brightness 0 and saturation 100.
// OnDefault uses only the three slider fields.
constexpr CVideoVisualEffectsDlg::Values kDefaults{};

}  // namespace

CVideoVisualEffectsDlg::CVideoVisualEffectsDlg(const Values& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog490"));
    setWindowTitle(tr("Video effects"));
    auto* layout = new QVBoxLayout(this);
    m_enable = new QCheckBox(tr("Enable visual effects"), this);
    m_enable->setObjectName(QStringLiteral("EnableEffects"));
    layout->addWidget(m_enable);
    m_group = new QGroupBox(this);
    m_group->setLayout(new QGridLayout(m_group));
    layout->addWidget(m_group);
    // Sliders are added top to bottom in call order, and each one gets its own grid row.
    m_contrast = AddSlider(tr("Contrast:"), -200, 200, initial.contrast, "Contrast");
    m_brightness = AddSlider(tr("Brightness:"), -100, 100, initial.brightness, "Brightness");
    m_saturation = AddSlider(tr("Saturation:"), 0, 300, initial.saturation, "Saturation");

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* defaults = buttons->addButton(tr("Default"), QDialogButtonBox::ResetRole);
    QPushButton* apply = buttons->addButton(tr("Apply"), QDialogButtonBox::ApplyRole);
    buttons->addButton(QDialogButtonBox::Close);
    apply->setDefault(true);
    apply->setObjectName(QStringLiteral("Apply"));
    defaults->setObjectName(QStringLiteral("Default"));
    connect(defaults, &QPushButton::clicked, this, &CVideoVisualEffectsDlg::OnDefault);
    connect(apply, &QPushButton::clicked, this, &CVideoVisualEffectsDlg::OnApply);
    // The Close button rejects, which hides the dialog. Apply and Default never close it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_enable, &QCheckBox::toggled, this, &CVideoVisualEffectsDlg::EnableControls);
    // setChecked emits toggled only on a real change. With initial.enabled false the box is
    // already unchecked and no signal fires, so the explicit call below is what disables the
    // group.
    m_enable->setChecked(initial.enabled);
    EnableControls(initial.enabled);
}

QSlider* CVideoVisualEffectsDlg::AddSlider(const QString& caption, int minimum, int maximum, int value,
                                           const char* name)
{
    // The group's layout is always the QGridLayout set in the constructor, which makes this cast
    // valid.
    auto* grid = static_cast<QGridLayout*>(m_group->layout());
    const int row = grid->rowCount();
    auto* slider = new QSlider(Qt::Horizontal, m_group);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(minimum, maximum);
    slider->setMinimumWidth(200);
    auto* shown = new QLabel(m_group);
    shown->setMinimumWidth(32);
    // The label is connected before setValue, so later moves of the slider keep it current.
    connect(slider, &QSlider::valueChanged, shown, [shown](int v) { shown->setNum(v); });
    slider->setValue(value);
    // This line is needed because setValue emits nothing when the value does not change. For
    // example, brightness 0 equals the slider's starting value of 0, so no signal fires. setValue
    // also clamps out-of-range input: a saturation of 500 becomes 300, and this line shows the
    // clamped number.
    shown->setNum(slider->value());
    grid->addWidget(new QLabel(caption, m_group), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(shown, row, 2);
    return slider;
}

void CVideoVisualEffectsDlg::EnableControls(bool on)
{
    m_group->setEnabled(on);
}

CVideoVisualEffectsDlg::Values CVideoVisualEffectsDlg::CurrentValues() const
{
    // The enabled flag comes from the check box. The three numbers are read from the sliders even
    // when the group is disabled.
    return {m_enable->isChecked(), m_contrast->value(), m_brightness->value(), m_saturation->value()};
}

void CVideoVisualEffectsDlg::OnDefault()
{
    m_contrast->setValue(kDefaults.contrast);
    m_brightness->setValue(kDefaults.brightness);
    m_saturation->setValue(kDefaults.saturation);
}

void CVideoVisualEffectsDlg::OnApply()
{
    // When no handler has been set, Apply does nothing.
    if (m_apply) m_apply(CurrentValues());
}
