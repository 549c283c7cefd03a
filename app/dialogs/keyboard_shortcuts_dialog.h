// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class CKeyboardManager;
class QTreeWidget;

// Help ▸ "Keyboard shortcuts": every command of the command table with the key the keyboard
// manager gives it now (the user's changes included); commands without a key come last.
class KeyboardShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyboardShortcutsDialog(const CKeyboardManager& keyboard, QWidget* parent = nullptr);

    QTreeWidget& List() { return *m_list; }

private:
    QTreeWidget* m_list = nullptr;
};
