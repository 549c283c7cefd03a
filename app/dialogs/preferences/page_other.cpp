// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QUrl>

#include "app/settings/app_settings.h"
#include "app/dialogs/credential_dialog.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "platform/string_table.h"

CPropertyPageOther::CPropertyPageOther(QWidget* parent) : CPreferencePage(477, QStringLiteral("Other"), parent)
{
    auto* form = new QFormLayout(this);
    // Each Add call is given the CAppSettings member that its control edits.
    AddCheck(*form, 1122, tr("Enable OSD(On Screen Displays) window"), &CAppSettings::OSDWindow);
    AddTextList(*form, 1057, tr("OSD Font:"), QFontDatabase::families(), &CAppSettings::OSDWindowFont, true);
    // The text's height as a part of the view's (COSDWindow::HeightDivisor).
    AddIndexList(*form, 1117, tr("OSD text height:"),
                 {tr("Small (1/18 of the view)"), tr("Medium (1/10)"), tr("Large (1/6)"), tr("Very large (1/4)"),
                  tr("Medium-large (1/8)")},
                 &CAppSettings::OSDWindowFontSize);
    AddCheck(*form, 1022, tr("Bold"), &CAppSettings::OSDWindowFontBold);

    auto* online = new QGroupBox(tr("Online subtitles"), this);
    auto* onlineForm = new QFormLayout(online);
    m_providers = new QTreeWidget(online);
    m_providers->setObjectName(ControlName(1064));
    m_providers->setHeaderHidden(true);
    m_providers->setRootIsDecorated(false);
    m_providers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_providers->setContextMenuPolicy(Qt::CustomContextMenu);
    m_providers->setMaximumHeight(110);
    connect(m_providers, &QWidget::customContextMenuRequested, this, &CPropertyPageOther::ShowProviderMenu);
    // Ticking or unticking a provider marks the page modified, which enables Apply.
    connect(m_providers, &QTreeWidget::itemChanged, this, &CPreferencePage::Modified);
    onlineForm->addRow(m_providers);
    form->addRow(online);
    AddCheck(*form, 1029, tr("Automatically search and download if local subtitles are not available"),
             &CAppSettings::AutoSearchandDownloadSubs);
    AddCheck(*form, 1108, tr("Prefer subtitles for hearing impaired (when indicated by subtitle providers)"),
             &CAppSettings::PreferHearingImpairedSubs);
    // SetTip takes the control that AddText returns and attaches a tooltip from the given string
    // number.
    SetTip(AddText(*form, 1062, tr("Ignore files containing any of the following word(s):"),
                   &CAppSettings::IgnoreWordsSubs),
           396);
    SetTip(AddText(*form, 1119, tr("Preferred subtitle languages:"), &CAppSettings::LanguagePreferenceSubs), 395);
    AddText(*form, 1116, tr("Save downloaded subtitles to this folder:"), &CAppSettings::SubsSaveFolderName);
    SetTip(AddText(*form, 1138, tr("Exclude extension list:"), &CAppSettings::ExcludeExtList), 405);
}

void CPropertyPageOther::Load(IPreferencesHost& host)
{
    CPreferencePage::Load(host);
    m_host = &host;
    // Signals are blocked while the rows are rebuilt, so filling the tree does not emit
    // itemChanged and mark the page modified.
    const QSignalBlocker quiet(m_providers);
    m_providers->clear();
    // There is one row per provider, in the host's order; Apply and RunProviderAction rely on row
    // index equalling provider index.
    for (const auto& provider : host.SubtitleProviders()) {
        auto* item = new QTreeWidgetItem(m_providers, {QString::fromStdString(provider->Name())});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, provider->SearchEnabled() ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(0, QString::fromStdString(provider->HomeUrl()));
    }
}

bool CPropertyPageOther::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    CAppSettings& s = host.Settings();
    const SubtitleProviderList providers = host.SubtitleProviders();
    // Rows and providers are paired by index, and the loop stops at the shorter of the two, so any
    // surplus on either side is left as it was.
    for (int row = 0; row < m_providers->topLevelItemCount() && row < static_cast<int>(providers.size()); ++row)
        providers[row]->SetSearchEnabled(m_providers->topLevelItem(row)->checkState(0) == Qt::Checked);
    // The settings text is rebuilt from the whole provider list after the search flags have been
    // updated.
    s.SubsSubtitleProviders = QString::fromStdString(ProviderSettingsText(providers));
    host.SubtitleSettingsChanged();
    host.EnableOSD(s.OSDWindow != 0);
    host.SetMessengerMood(s.EnableNotifySkypeMood != 0);
    // This page always returns true, so it never holds the sheet open.
    return true;
}

void CPropertyPageOther::ShowProviderMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_providers->itemAt(pos);
    // A right-click on empty space shows no menu.
    if (!item) return;
    const int row = m_providers->indexOfTopLevelItem(item);
    QMenu menu(this);
    // Each action carries its code as data, which is read back after exec to pick the branch.
    menu.addAction(Str(413))->setData(kSetup);
    menu.addAction(Str(414))->setData(kReset);
    menu.addSeparator();
    menu.addAction(Str(415))->setData(kOpenUrl);
    menu.addAction(Str(416))->setData(kCopyUrl);
    // exec returns null when the menu is dismissed, so nothing runs.
    if (const QAction* chosen = menu.exec(m_providers->viewport()->mapToGlobal(pos)))
        RunProviderAction(row, chosen->data().toInt());
}

void CPropertyPageOther::RunProviderAction(int row, int action)
{
    // m_host is set in Load; before Load the menu actions do nothing.
    if (!m_host) return;
    const SubtitleProviderList providers = m_host->SubtitleProviders();
    // The list is fetched again here, so the row is checked against its current size.
    if (row < 0 || row >= static_cast<int>(providers.size())) return;
    SubtitleProvider& provider = *providers[row];
    const QString url = QString::fromStdString(provider.HomeUrl());
    switch (action) {
        case kSetup: {
            CCredentialDialog dialog(Str(417), Str(418), QString::fromStdString(provider.UserName()), this);
            if (dialog.exec() != QDialog::Accepted) return;  // a cancelled dialog changes nothing
            provider.SetUserName(dialog.UserName().toStdString());
            provider.SetPassword(dialog.Password().toStdString(), true);
            break;
        }
        case kReset:
            provider.SetUserName(std::string());
            provider.SetPassword(std::string(), false);
            break;
        case kOpenUrl:
            // Only web addresses are handed to the desktop.
            if (const QUrl address(url);
                address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"))
                QDesktopServices::openUrl(address);
            // Opening and copying change no credentials, so they return before the settings are
            // rewritten.
            return;
        case kCopyUrl:
            QApplication::clipboard()->setText(url);
            return;
        default:
            return;
    }
    // Only the setup and reset actions reach this point; their credentials go into the settings
    // text at once, without waiting for Apply.
    m_host->Settings().SubsSubtitleProviders = QString::fromStdString(ProviderSettingsText(providers));
    m_host->SubtitleSettingsChanged();
}
