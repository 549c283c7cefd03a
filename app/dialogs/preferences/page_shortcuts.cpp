// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/settings/app_settings.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "app/commands/keyboard_manager.h"
#include "platform/string_table.h"

const std::vector<CPropertyPageShortcuts::Row>& CPropertyPageShortcuts::Rows()
{
    // This table is built once and gives the display order of the list; each row pairs a command
    // with the string number of its name.
    static const std::vector<Row> rows{
        {57601, 172},   {32882, 32882}, {32870, 173},   {32872, 337},  {32869, 174}, {32871, 336}, {32867, 346},
        {32868, 144},   {32866, 132},   {32865, 143},   {32963, 175},  {32964, 347}, {32808, 176}, {32858, 154},
        {32856, 133},   {32860, 338},   {32829, 177},   {32810, 129},  {32859, 335}, {32854, 334}, {32864, 130},
        {32836, 194},   {32890, 195},   {32892, 196},   {32886, 197},  {32904, 198}, {32893, 199}, {32905, 200},
        {32918, 202},   {32925, 223},   {32926, 224},   {32976, 370},  {32982, 385}, {32979, 371}, {32981, 372},
        {32980, 373},   {32984, 389},   {32990, 404},   {33010, 407},  {33011, 408}, {33015, 410}, {32891, 419},
        {33150, 33150}, {33151, 33151}, {33152, 33152}, {57665, 33153}};
    return rows;
}

CPropertyPageShortcuts::CPropertyPageShortcuts(QWidget* parent)
    : CPreferencePage(320, QStringLiteral("Shortcuts"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(ControlName(1057));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({Str(178), Str(179)});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->resizeSection(0, 350);
    m_list->header()->resizeSection(1, 150);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu opens only when the right-click lands on a row; the reset acts on the current
        // row.
        if (!m_list->itemAt(pos)) return;
        QMenu menu(this);
        menu.addAction(Str(398), this, &CPropertyPageShortcuts::ResetRowToDefault);
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
    layout->addWidget(m_list, 1);

    auto* form = new QFormLayout;
    m_key = new QKeySequenceEdit(this);
    m_key->setObjectName(ControlName(1062));
    form->addRow(tr("Press new shortcut key:"), m_key);
    // A shortcut is one key: the first one ends the capture (no "Z, ..." waiting for a second).
    connect(m_key, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& typed) {
        // The empty sequence left by clear() is ignored.
        if (typed.count() < 1) return;
        if (typed.count() > 1) {
            // A sequence of several keys is cut down to its first key.
            m_key->setKeySequence(QKeySequence(typed[0]));
            return;
        }
        // Taking focus away ends the capture, so a later key press cannot extend the sequence.
        m_key->clearFocus();
    });
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    const std::pair<int, QString> texts[] = {{1065, tr("Remove")}, {1066, tr("Assign")}, {1015, tr("Reset All")}};
    for (const auto& [id, text] : texts) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(ControlName(id));
        buttons->addWidget(button);
        // The id is copied into the capture because a structured binding cannot be captured
        // directly before C++20.
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            if (id == 1065)
                Remove();
            else if (id == 1066)
                Assign();
            else
                ResetAll();
        });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* options = new QFormLayout;
    AddIndexList(*options, 1110, tr("Mouse wheel up-down action:"),
                 {tr("No Action"), tr("Volume Control"), tr("Position Control")}, &CAppSettings::MouseWheelAction);
    AddCheck(*options, 1022, tr("Enable global hotkeys"), &CAppSettings::GlobalHotKeys);
    layout->addLayout(options);
}

void CPropertyPageShortcuts::Load(IPreferencesHost& host)
{
    CPreferencePage::Load(host);
    m_host = &host;
    Fill();
}

bool CPropertyPageShortcuts::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    // Key assignments reach the keyboard manager as soon as they are made; Apply only switches
    // global hotkeys on or off.
    host.SetGlobalHotKeys(host.Settings().GlobalHotKeys != 0);
    return true;
}

void CPropertyPageShortcuts::Fill()
{
    // The selected command is remembered so its row can be selected again after the rebuild; 0
    // means no row was selected.
    const int selected = SelectedCommand();
    m_list->clear();
    for (const Row& row : Rows()) {
        const QString name = RowText(row.nameId, m_host->Settings().SeekIncrVal);
        // Rows whose name text comes back empty are skipped, so the list can be shorter than the
        // table.
        if (name.isEmpty()) continue;
        auto* item =
            new QTreeWidgetItem(m_list, {name, m_host->Keyboard().Key(row.command).toString(QKeySequence::NativeText)});
        // The command id is stored on the item, and SelectedCommand reads it back from there.
        item->setData(0, Qt::UserRole, row.command);
        if (row.command == selected) m_list->setCurrentItem(item);
    }
}

QString CPropertyPageShortcuts::RowText(int nameId, int seekSeconds)
{
    // The seek commands name the step the settings give them, not the default one.
    if (nameId == 133)
        return seekSeconds == 1 ? tr("Seek forward 1 second") : tr("Seek forward %1 seconds").arg(seekSeconds);
    if (nameId == 154)
        return seekSeconds == 1 ? tr("Seek backward 1 second") : tr("Seek backward %1 seconds").arg(seekSeconds);
    return Str(nameId);
}

int CPropertyPageShortcuts::SelectedCommand() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // 0 stands for no selection; each action that uses this returns early on 0, and no command in
    // the table is 0.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

void CPropertyPageShortcuts::Assign()
{
    const int command = SelectedCommand();
    const QKeySequence typed = m_key->keySequence();
    // Nothing is assigned without a host, a selected row and a typed key.
    if (!m_host || command == 0 || typed.isEmpty()) return;
    // Only the first key of the sequence is assigned.
    m_host->Keyboard().Assign(command, QKeySequence(typed[0]));
    // The edit is emptied, so the next Assign needs a newly pressed key.
    m_key->clear();
    // The list is rebuilt so the key column shows the keyboard manager's current keys.
    Fill();
}

void CPropertyPageShortcuts::Remove()
{
    const int command = SelectedCommand();
    if (!m_host || command == 0) return;
    m_host->Keyboard().Remove(command);
    Fill();
}

void CPropertyPageShortcuts::ResetAll()
{
    if (!m_host) return;
    // Any answer other than Yes leaves every key as it is.
    if (QMessageBox::warning(this, Str(57344), Str(171), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_host->Keyboard().ResetAll();
    Fill();
}

void CPropertyPageShortcuts::ResetRowToDefault()
{
    const int command = SelectedCommand();
    if (!m_host || command == 0) return;
    // Only the selected command returns to its default key; the other assignments stay.
    m_host->Keyboard().ResetToDefault(command);
    Fill();
}
