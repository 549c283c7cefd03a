// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/keyboard_manager.h"

#include <set>

#include <QStringList>

#include "app/commands/command_table.h"
#include "platform/profile_store.h"

const QString CKeyboardManager::kSection = QStringLiteral("Keyboard");

namespace {

// The table's default keys, skipping entries with Qt::Key_unknown. These serve as the starting map
// and as the reference for ResetAll and Store.
std::map<int, QKeySequence> DefaultKeys()
{
    std::map<int, QKeySequence> keys;
    for (const CommandInfo& info : CommandTable())
        if (info.key.key() != Qt::Key_unknown) keys[info.id] = QKeySequence(info.key);
    return keys;
}

}  // namespace

CKeyboardManager::CKeyboardManager(QObject* parent) : QObject(parent), m_keys(DefaultKeys()) {}

// An id the table does not know gives an empty sequence, the same as a command without a default.
QKeySequence CKeyboardManager::DefaultKey(int command)
{
    const CommandInfo* info = FindCommand(command);
    return info && info->key.key() != Qt::Key_unknown ? QKeySequence(info->key) : QKeySequence();
}

QKeySequence CKeyboardManager::Key(int command) const
{
    const auto it = m_keys.find(command);
    return it == m_keys.end() ? QKeySequence() : it->second;
}

// A linear search; an empty key answers 0 at once, so "no key" is never matched against a holder.
int CKeyboardManager::CommandOfKey(const QKeySequence& key) const
{
    if (key.isEmpty()) return 0;
    for (const auto& [command, held] : m_keys)
        if (held == key) return command;
    return 0;
}

// Does nothing when the key is unchanged, so KeyChanged fires only on a real change. An empty key
// erases the entry, keeping m_keys to commands that have a key. Set does not write the profile.
void CKeyboardManager::Set(int command, const QKeySequence& key)
{
    if (Key(command) == key) return;
    if (key.isEmpty())
        m_keys.erase(command);
    else
        m_keys[command] = key;
    emit KeyChanged(command, key);
}

// Swap example: A holds F5 and B holds F6. Assign(A, F6) takes old = F5, finds holder = B, gives B
// F5, then gives A F6. An empty key finds no holder and simply removes A's key.
void CKeyboardManager::Assign(int command, const QKeySequence& key)
{
    const QKeySequence old = Key(command);
    const int holder = CommandOfKey(key);
    if (holder == command) return;
    if (holder != 0) Set(holder, old);
    Set(command, key);
    Store();
}

void CKeyboardManager::Remove(int command)
{
    Set(command, QKeySequence());
    Store();
}

void CKeyboardManager::ResetToDefault(int command)
{
    const QKeySequence key = DefaultKey(command);
    if (key.isEmpty())
        Remove(command);
    else
        Assign(command, key);
}

// The union of current and default commands covers both cases: a command holding only a user key
// loses it, and a default that had been removed comes back.
void CKeyboardManager::ResetAll()
{
    const std::map<int, QKeySequence> defaults = DefaultKeys();
    std::set<int> commands;
    for (const auto& entry : m_keys) commands.insert(entry.first);
    for (const auto& entry : defaults) commands.insert(entry.first);
    for (int command : commands) {
        const auto it = defaults.find(command);
        Set(command, it == defaults.end() ? QKeySequence() : it->second);
    }
    Store();
}

// Load does not call Store; the profile already holds what was read.
void CKeyboardManager::Load(const CProfileStore& profile)
{
    // Applied in two steps so a stored key moved away from its default holder never shows twice.
    std::map<int, QKeySequence> stored;
    for (const CommandInfo& info : CommandTable()) {
        const QString entry = QString::number(info.id);
        if (!profile.HasEntry(kSection, entry)) continue;
        const QString text = profile.GetProfileString(kSection, entry);
        const QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
        // A non-empty value must parse and convert back to exactly the same PortableText,
        // otherwise the entry is skipped. An empty value is kept and means "no key".
        if (!text.isEmpty() && (key.isEmpty() || key.toString(QKeySequence::PortableText) != text)) continue;
        stored[info.id] = key;
    }
    // Every stored command first drops its current key, so keys freed by the profile can be
    // reassigned in the next pass.
    for (const auto& [command, key] : stored) Set(command, QKeySequence());
    for (const auto& [command, key] : stored) {
        if (key.isEmpty()) continue;
        const int holder = CommandOfKey(key);
        // A command not named in the profile loses a stored key it held by default. When the
        // holder is itself stored, the key was already given earlier in this loop, so the first
        // command in number order keeps it. For example, with {10: F2, 20: F2}, 10 gets F2 and 20
        // stays empty.
        if (holder != 0 && !stored.contains(holder)) Set(holder, QKeySequence());
        if (holder == 0 || !stored.contains(holder)) Set(command, key);
    }
}

// The section is rewritten whole, with only commands whose key differs from the default; a removed
// default is written as an empty value. Without a profile nothing is written.
void CKeyboardManager::Store()
{
    if (!m_profile) return;
    m_profile->RemoveSection(kSection);
    const std::map<int, QKeySequence> defaults = DefaultKeys();
    std::set<int> commands;
    for (const auto& entry : m_keys) commands.insert(entry.first);
    for (const auto& entry : defaults) commands.insert(entry.first);
    for (int command : commands) {
        const QKeySequence key = Key(command);
        if (key != DefaultKey(command))
            m_profile->WriteProfileString(kSection, QString::number(command), key.toString(QKeySequence::PortableText));
    }
}
