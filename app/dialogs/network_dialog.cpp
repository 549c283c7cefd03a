// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/network_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/custom_topbar.h"
#include "platform/path_is_url.h"
#include "platform/profile_store.h"
#include "platform/string_table.h"

namespace {

// Object names of the controls are their enum values as decimal text, so kUrlBox becomes "1062"
// and a widget can be found by that number.
QString Id(int id)
{
    return QString::number(id);
}

}  // namespace

CNetworkDialog::CNetworkDialog(CProfileStore* profile, QWidget* parent)
    : QDialog(parent),
      m_profile(profile),
      m_recentUrls(0, QStringLiteral("Recent URL List"), QStringLiteral("URL%d"), 16, 30)
{
    // Without a profile the recent list starts empty and the destructor saves nothing.
    if (m_profile) m_recentUrls.ReadList(*m_profile);

    setWindowTitle(tr("Network stream"));
    setObjectName(QStringLiteral("430"));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(205, 205, 205));
    setPalette(background);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_topBar = new CCustomTopbar(this);
    m_topBar->setObjectName(Id(kTopBar));
    m_topBar->SetText(Str(162));
    m_topBar->SetIcon(432);
    layout->addWidget(m_topBar);

    auto* body = new QGridLayout;
    body->setContentsMargins(15, 8, 15, 12);
    layout->addLayout(body);
    body->addWidget(new QLabel(tr("Please enter a network URL:"), this), 0, 0, 1, 3);
    m_urlBox = new QComboBox(this);
    m_urlBox->setObjectName(Id(kUrlBox));
    m_urlBox->setEditable(true);
    // The combo never adds typed text itself; a played address is recorded only through
    // m_recentUrls.Add in OnPlay.
    m_urlBox->setInsertPolicy(QComboBox::NoInsert);
    m_urlBox->setMinimumWidth(430);
    m_urlBox->lineEdit()->setPlaceholderText(Str(163));
    body->addWidget(m_urlBox, 1, 0, 1, 3);
    m_addBox = new QCheckBox(tr("Add to playlist"), this);
    m_addBox->setObjectName(Id(kAddToPlaylist));
    body->addWidget(m_addBox, 2, 0, 1, 3);

    auto* clear = new QPushButton(tr("Clear the URL list"), this);
    clear->setObjectName(Id(kClearList));
    clear->setAutoDefault(false);
    auto* play = new QPushButton(tr("Play"), this);
    play->setObjectName(QStringLiteral("1"));
    // Play is the only default button, so Enter plays; Clear and Cancel have auto-default off so
    // that focusing them does not take Enter over.
    play->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    body->addWidget(clear, 3, 0, Qt::AlignLeft);
    // Column 1 is the only stretching column, which keeps Clear at the left edge and pushes Play
    // and Cancel to the right.
    body->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(play);
    buttons->addWidget(cancel);
    body->addLayout(buttons, 3, 2);
    connect(play, &QPushButton::clicked, this, &CNetworkDialog::OnPlay);
    connect(clear, &QPushButton::clicked, this, &CNetworkDialog::OnClearList);
    connect(cancel, &QPushButton::clicked, this, &CNetworkDialog::reject);

    // Repaints stay off while the items go in and are turned back on once the box is filled.
    m_urlBox->setUpdatesEnabled(false);
    for (int i = 0; i < m_recentUrls.Size(); ++i) {
        // Empty slots are skipped, so a combo row index need not equal the matching index in
        // m_recentUrls.
        if (!m_recentUrls[i].isEmpty()) m_urlBox->addItem(m_recentUrls[i]);
    }
    m_urlBox->setUpdatesEnabled(true);
    // No recent entry starts selected, so the edit field is blank until the user types or picks
    // one.
    m_urlBox->setCurrentIndex(-1);
    m_urlBox->setEditText(QString());
    // The check box starts checked because m_addToPlaylist defaults to true; SetAddToPlaylist can
    // change this after construction.
    WriteControls();
}

CNetworkDialog::~CNetworkDialog()
{
    // Saving here, rather than in OnPlay, keeps additions and clears whether the dialog ends with
    // Play or Cancel.
    if (m_profile) m_recentUrls.WriteList(*m_profile);
}

void CNetworkDialog::SetAddToPlaylist(bool add)
{
    m_addToPlaylist = add;
    m_addBox->setChecked(add);
}

void CNetworkDialog::ReadControls()
{
    m_url = m_urlBox->currentText();
    m_addToPlaylist = m_addBox->isChecked();
}

void CNetworkDialog::WriteControls()
{
    m_urlBox->setEditText(m_url);
    m_addBox->setChecked(m_addToPlaylist);
}

// An address that fails the URL test stays in the box, trimmed, and the dialog stays open.
void CNetworkDialog::OnPlay()
{
    ReadControls();
    m_url = m_url.trimmed();
    const bool accepted = !m_url.isEmpty() && PathIsURL(m_url);
    if (accepted) m_recentUrls.Add(m_url);
    // The controls are rewritten before accept() so the box shows the trimmed text whether or not
    // the dialog closes.
    WriteControls();
    if (accepted) accept();
}

void CNetworkDialog::OnClearList()
{
    ReadControls();
    // Removing from the last index down keeps the lower indexes valid while the list shrinks.
    for (int i = m_recentUrls.Size() - 1; i >= 0; --i) m_recentUrls.Remove(i);
    m_url.clear();
    // Dropping the combo's items makes the drop-down match the now-empty list.
    m_urlBox->clear();
    WriteControls();
}

void CNetworkDialog::reject()
{
    // Cancel still reads the controls, so after a cancel Url() and AddToPlaylist() report what was
    // on screen.
    ReadControls();
    QDialog::reject();
}
