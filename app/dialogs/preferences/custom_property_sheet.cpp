// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/preferences/custom_property_sheet.h"

#include "app/settings/app_settings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/commands/command_ids.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "platform/string_table.h"

namespace {

constexpr int kNavigationWidth = 100;

}  // namespace

int CCustomPropertySheet::PageOfCommand(int command)
{
    using namespace CommandId;
    // A command maps to its page by its position in this array, so the order must follow the Page
    // enum and the order of m_pages.
    const int commands[kPageCount] = {kPrefGeneral,   kPrefVideo,      kPrefAudio,   kPrefSubtitle, kPrefFont,
                                      kPrefShortcuts, kPrefAppearance, kPrefYouTube, kPrefOthers};
    for (int i = 0; i < kPageCount; ++i)
        if (commands[i] == command) return i;
    return -1;
}

CCustomPropertySheet::CCustomPropertySheet(IPreferencesHost& host, int activePage, QWidget* parent)
    : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("CCustomPropertySheet"));
    setWindowTitle(Str(33159));
    setModal(true);
    // Every page in the same face, whatever the desktop's dialog font.
    QFont face(CAppSettings::InstalledFontOrSans(QStringLiteral("Segoe UI")));
    face.setPointSize(9);
    setFont(face);

    // This order must match the Page enum and PageOfCommand's array, because indexes are shared
    // among all three.
    m_pages = {new CPropertyPageGeneral(this),    new CPropertyPageVideo(this),   new CPropertyPageAudio(this),
               new CPropertyPageSubtitle(this),   new CPropertyPageFont(this),    new CPropertyPageShortcuts(this),
               new CPropertyPageAppearance(this), new CPropertyPageYouTube(this), new CPropertyPageOther(this)};

    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("Navigation"));
    m_names->setFixedWidth(kNavigationWidth);
    m_stack = new QStackedWidget(this);
    for (CPreferencePage* page : m_pages) {
        // Every page is loaded from the settings before any page is shown, not when it is first
        // visited.
        page->Load(m_host);
        m_names->addItem(page->Caption());
        m_stack->addWidget(page);
        // Any change on any page enables Apply.
        connect(page, &CPreferencePage::Modified, this, [this] { ApplyButton()->setEnabled(true); });
    }
    connect(m_names, &QListWidget::currentRowChanged, this, &CCustomPropertySheet::SetActivePage);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    ApplyButton()->setEnabled(false);
    ApplyButton()->setObjectName(QStringLiteral("Apply"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CCustomPropertySheet::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply disables itself only when every shown page accepted its values; after a refusal it
    // stays enabled.
    connect(ApplyButton(), &QPushButton::clicked, this, [this] {
        if (ApplyChanges()) ApplyButton()->setEnabled(false);
    });

    auto* row = new QHBoxLayout;
    row->addWidget(m_names);
    row->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(m_buttons);
    // An out-of-range index, such as the -1 PageOfCommand returns for other commands, falls back
    // to General.
    SetActivePage(activePage >= 0 && activePage < kPageCount ? activePage : 0);
}

int CCustomPropertySheet::ActivePage() const
{
    return m_stack->currentIndex();
}

void CCustomPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount()) return;
    // Only pages recorded here are applied, so a page never visited keeps its settings untouched
    // even if OK is pressed.
    m_shown.insert(index);
    m_stack->setCurrentIndex(index);
    // Blocking the list's signals stops setCurrentRow from calling SetActivePage again through
    // currentRowChanged.
    const QSignalBlocker quiet(m_names);
    m_names->setCurrentRow(index);
}

QPushButton* CCustomPropertySheet::ApplyButton() const
{
    return m_buttons->button(QDialogButtonBox::Apply);
}

bool CCustomPropertySheet::ApplyChanges()
{
    // The set is walked in ascending index order and stops at the first refusal. The refusing page
    // is brought forward, and pages after it are not applied on this pass.
    for (int index : m_shown)
        if (!m_pages[index]->Apply(m_host)) {
            SetActivePage(index);
            return false;
        }
    return true;
}

void CCustomPropertySheet::accept()
{
    // OK closes the sheet only when every shown page applied.
    if (ApplyChanges()) QDialog::accept();
}
