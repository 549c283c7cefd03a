// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/keyboard_shortcuts_dialog.h"

#include <algorithm>
#include <vector>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/commands/command_ids.h"
#include "app/commands/command_table.h"
#include "app/commands/keyboard_manager.h"
#include "platform/string_table.h"

// The rows are built once, here. Key changes made while the dialog is open do not show until a new
// dialog is made.
KeyboardShortcutsDialog::KeyboardShortcutsDialog(const CKeyboardManager& keyboard, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyboardShortcuts"));
    setWindowTitle(Str(33154));
    resize(520, 560);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({Str(178), Str(179)});
    m_list->setRootIsDecorated(false);
    m_list->header()->resizeSection(0, 330);

    struct Row {
        QString name;
        QString key;
    };
    std::vector<Row> rows;
    for (const CommandInfo& info : CommandTable()) {
        // The language command is left out of the list.
        if (info.id == CommandId::kLanguage) continue;
        QString name = CommandMenuText(info);
        // Menu texts mark their mnemonic letter with '&'; removing every '&' shows the plain name.
        name.remove(QLatin1Char('&'));
        // A command with no key gives an empty key text, which decides its place in the sort
        // below.
        rows.push_back({name, keyboard.Key(info.id).toString(QKeySequence::NativeText)});
    }
    // Keys first, then by name.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Rows with a key come before rows without one. Example: "Zoom" with Ctrl+Z comes before
        // "About" with no key, and rows alike in that respect go by locale order of their names.
        if (a.key.isEmpty() != b.key.isEmpty()) return !a.key.isEmpty();
        return a.name.localeAwareCompare(b.name) < 0;
    });
    // Constructing each item with the tree as parent appends it to the tree, which owns it.
    for (const Row& row : rows) new QTreeWidgetItem(m_list, {row.name, row.key});
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
