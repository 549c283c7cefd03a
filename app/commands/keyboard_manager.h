// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>

#include <QKeySequence>
#include <QObject>

class CProfileStore;

// The main window's keyboard shortcuts: the accelerator table's default keys with the user's
// changes on top, kept in the profile (section "Keyboard", one entry per changed command, an
// empty value for a removed key). No key belongs to two commands.
class CKeyboardManager : public QObject {
    Q_OBJECT
public:
    static const QString kSection;

    explicit CKeyboardManager(QObject* parent = nullptr);

    // The key the accelerator table gives the command (empty for none).
    static QKeySequence DefaultKey(int command);
    QKeySequence Key(int command) const;
    // The command holding `key`, or 0.
    int CommandOfKey(const QKeySequence& key) const;

    // Gives `command` the key; a command that had it takes `command`'s old key (the two swap).
    void Assign(int command, const QKeySequence& key);
    // Leaves the command without a key.
    void Remove(int command);
    // Back to the default key, taken from whichever command holds it now (as Assign swaps).
    void ResetToDefault(int command);
    // Every command back to the accelerator table.
    void ResetAll();

    // The user's changes from the profile (entries naming no command or an unreadable key are skipped).
    void Load(const CProfileStore& profile);
    // Set to write every change into this profile at once (null: nowhere).
    void SetProfile(CProfileStore* profile) { m_profile = profile; }

signals:
    void KeyChanged(int command, const QKeySequence& key);

private:
    void Set(int command, const QKeySequence& key);
    void Store();

    std::map<int, QKeySequence> m_keys;  // every command with a key; defaults included
    CProfileStore* m_profile = nullptr;
};
