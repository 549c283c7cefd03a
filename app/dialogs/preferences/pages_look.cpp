// SPDX-License-Identifier: GPL-3.0-or-later
// The Appearance and YouTube pages.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>

#include "app/settings/app_settings.h"
#include "app/view/custom_theme.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"

// Builds the page in row order: the preset list, one colour button per entry of the table below,
// then the logo group. The colour buttons are bound to theme keys, while the preset list and the
// logo controls are wired by hand.
CPropertyPageAppearance::CPropertyPageAppearance(QWidget* parent)
    : CPreferencePage(449, QStringLiteral("Appearance"), parent)
{
    auto* form = new QFormLayout(this);
    // Presets fill every colour below; "Custom" leaves them to the user.
    m_preset = new QComboBox(this);
    // The item order is relied on elsewhere: the handler maps 1 to Light and 2 to Dark, and Load
    // selects PresetOf(...) + 1, so a PresetOf result of -1 shows Custom, 0 shows Light and 1
    // shows Dark.
    m_preset->addItems({tr("Custom"), tr("Light"), tr("Dark")});
    m_preset->setObjectName(ControlName(1190));
    form->addRow(tr("Theme:"), m_preset);
    // QComboBox::activated fires only on a choice made by the user, so the setCurrentIndex in Load
    // never runs this handler.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        // A preset can be applied with no host, but Custom restores from the host's settings, so
        // it is ignored until Load has set m_host. -1 means nothing is chosen.
        if (index < 0 || (index == 0 && !m_host)) return;
        CAppSettings colours;
        // The scratch settings first take the colours the buttons show now. As a result,
        // LoadBindings after the preset puts back the on-screen value for any bound key that
        // ApplyPreset does not set.
        StoreBindings(colours);
        if (index == 0)
            LoadBindings(m_host->Settings());  // the colours the sheet opened with (Apply stores them)
        else
            CustomTheme::ApplyPreset(colours, index == 1 ? CustomTheme::Preset::Light : CustomTheme::Preset::Dark);
        // Only the preset branch reloads from the scratch copy; the Custom branch has already
        // reloaded from the host.
        if (index != 0) LoadBindings(colours);
        // LoadBindings blocks each control's signals, so the change has to be reported here by
        // hand.
        emit Modified();
    });
    // Each entry is a control number, an untranslated label and a settings key. QT_TR_NOOP only
    // marks the label for translation, and tr() at the point of use translates it.
    const std::tuple<int, const char*, IntKey> colours[] = {
        {1078, QT_TR_NOOP("Background color:"), &CAppSettings::CustomTheme_BkClr},
        {1077, QT_TR_NOOP("Text color:"), &CAppSettings::CustomTheme_TextClr},
        {1079, QT_TR_NOOP("Disabled text color:"), &CAppSettings::CustomTheme_DisabledTextClr},
        {1080, QT_TR_NOOP("Auto. hide button text color:"), &CAppSettings::CustomTheme_AutoHideBtnTextClr},
        {1081, QT_TR_NOOP("Auto. hide button background color:"), &CAppSettings::CustomTheme_AutoHideBtnBkClr},
        {1082, QT_TR_NOOP("Caption background color:"), &CAppSettings::CustomTheme_CaptionBkClr},
        {1084, QT_TR_NOOP("Caption text color:"), &CAppSettings::CustomTheme_CaptionTextClr},
        {1085, QT_TR_NOOP("Highlight text color:"), &CAppSettings::CustomTheme_HightlightTextClr},
        {1086, QT_TR_NOOP("Gradient start color:"), &CAppSettings::CustomTheme_GradientStartClr},
        {1087, QT_TR_NOOP("Gradient finish color:"), &CAppSettings::CustomTheme_GradientFinishClr},
        {1088, QT_TR_NOOP("Highlight menu item color:"), &CAppSettings::CustomTheme_HightlightMenuItemClr},
        {1100, QT_TR_NOOP("Status bar background color:"), &CAppSettings::CustomTheme_StatusBarBkClr},
        {1101, QT_TR_NOOP("Status bar text color:"), &CAppSettings::CustomTheme_StatusBarTextClr},
        {1103, QT_TR_NOOP("Slider channel color:"), &CAppSettings::CustomTheme_SliderChannelClr},
        {1104, QT_TR_NOOP("Slider channel progress color:"), &CAppSettings::CustomTheme_SliderChannelProgressClr},
        {1105, QT_TR_NOOP("Slider thumb line color:"), &CAppSettings::CustomTheme_SliderThumbLineClr},
        {1106, QT_TR_NOOP("Slider thumb fill color:"), &CAppSettings::CustomTheme_SliderThumbFillClr},
        {1107, QT_TR_NOOP("Tooltip background color:"), &CAppSettings::CustomTheme_TooltipBkClr},
        {1108, QT_TR_NOOP("Tooltip text color:"), &CAppSettings::CustomTheme_TooltipTextClr},
    };
    // The table order is the order of the rows on the page.
    for (const auto& [id, label, key] : colours) AddColor(*form, id, tr(label), key);

    // The logo controls are not bound: StoreLogo writes them straight into the host's settings on
    // each change, so the logo repaints at once rather than on Apply.
    auto* logo = new QGroupBox(tr("Logo"), this);
    auto* logoForm = new QFormLayout(logo);
    m_useLogo = new QCheckBox(tr("Use custom logo"), logo);
    m_useLogo->setObjectName(ControlName(1022));
    m_logoPath = new QLineEdit(logo);
    m_logoPath->setObjectName(ControlName(1056));
    // The trailing folder icon opens a file picker that starts at the path currently typed.
    QAction* browse = m_logoPath->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(browse, &QAction::triggered, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), m_logoPath->text(), tr("Images (*.png *.jpg *.jpeg *.bmp)"));
        // A cancelled dialog returns an empty string, which leaves the typed path unchanged.
        if (!file.isEmpty()) m_logoPath->setText(file);
    });
    logoForm->addRow(m_useLogo);
    logoForm->addRow(m_logoPath);
    form->addRow(logo);
    // These controls are not passed to Watch, so editing them never emits Modified; the new value
    // reaches the host immediately instead.
    connect(m_useLogo, &QCheckBox::toggled, this, &CPropertyPageAppearance::StoreLogo);
    connect(m_logoPath, &QLineEdit::textChanged, this, &CPropertyPageAppearance::StoreLogo);
}

// Fills the bound colours, then the preset list and the logo fields, then re-enables live logo
// writes.
void CPropertyPageAppearance::Load(IPreferencesHost& host)
{
    // While m_host is null, the toggled and textChanged signals raised by the setters below reach
    // StoreLogo and return without writing.
    m_host = nullptr;  // filling the logo fields is no change
    CPreferencePage::Load(host);
    m_preset->setCurrentIndex(CustomTheme::PresetOf(host.Settings()) + 1);
    m_useLogo->setChecked(host.Settings().UseCustomLogo != 0);
    m_logoPath->setText(host.Settings().CustomLogoPath);
    // m_host is set last; from here on, logo edits and the Custom preset act on this host.
    m_host = &host;
}

// Copies the checkbox (as 1 or 0) and the path into the host's settings and asks the host to
// repaint the logo. It does nothing before Load.
void CPropertyPageAppearance::StoreLogo()
{
    if (!m_host) return;
    m_host->Settings().UseCustomLogo = m_useLogo->isChecked() ? 1 : 0;
    m_host->Settings().CustomLogoPath = m_logoPath->text();
    m_host->RepaintLogo();
}

// The logo fields are already in the settings, so only the bound colours are stored before the
// theme is applied. It always returns true.
bool CPropertyPageAppearance::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    host.ApplyTheme();
    return true;
}

// All four controls are bound, so the shared Load and Apply of the base page fill and store them.
CPropertyPageYouTube::CPropertyPageYouTube(QWidget* parent) : CPreferencePage(485, QStringLiteral("YouTube"), parent)
{
    auto* form = new QFormLayout(this);
    // The chosen text itself is stored, e.g. "720". A stored value missing from the list leaves
    // nothing selected, and Apply then keeps the stored value.
    AddTextList(*form, 1057, tr("Resolution(P):"),
                {"144", "240", "270", "360", "480", "720", "1080", "1280", "1440", "2160", "3072"},
                &CAppSettings::YouTubeVideoResolution);
    AddTextList(*form, 1117, tr("Audio quality(Kbps):"), {"48", "70", "96", "128", "192", "256", "320"},
                &CAppSettings::YouTubeAudioQuality);
    AddCheck(*form, 1029, tr("Play the highest resolution if could not find the specified resolution."),
             &CAppSettings::YouTubeHighestResolution);
    AddCheck(*form, 1022, tr("Force playing only audio streams"), &CAppSettings::YouTubeOnlyAudio);
}
