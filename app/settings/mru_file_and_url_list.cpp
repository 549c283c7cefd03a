// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/mru_file_and_url_list.h"

#include <algorithm>

#include "platform/path_is_url.h"
#include "platform/profile_store.h"

namespace {
// Display names longer than this are cut to 96 characters, and "..." is appended.
constexpr int kMaxDisplay = 96;
}

// A size below 1 becomes 1, so slot 0 always exists. All slots start empty, and the size never
// changes afterwards.
CMRUFileAndURLList::CMRUFileAndURLList(int firstCommand, const QString& section, const QString& entryFormat, int size,
                                       int displayLength)
    : m_firstCommand(firstCommand),
      m_section(section),
      m_entryFormat(entryFormat),
      m_displayLength(displayLength),
      m_entries(static_cast<size_t>(std::max(size, 1)))
{}

// Searches every slot but the last. A match at i shifts slots 0..i-1 down by one; no match shifts
// them all, so the last entry drops off. From [a,b,c,d], adding c gives [c,a,b,d] and adding e
// gives [e,a,b,c].
void CMRUFileAndURLList::Add(const QString& text)
{
    int found = Size() - 1;
    for (int i = 0; i < Size() - 1; ++i) {
        if (m_entries[i] == text) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i) m_entries[i] = m_entries[i - 1];
    m_entries[0] = text;
}

// The erased slot is replaced by an empty one at the end, so the slot count stays the same.
void CMRUFileAndURLList::Remove(int index)
{
    if (index < 0 || index >= Size()) return;
    m_entries.erase(m_entries.begin() + index);
    m_entries.emplace_back();
}

bool CMRUFileAndURLList::IsEmpty() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [](const QString& e) { return e.isEmpty(); });
}

QString CMRUFileAndURLList::GetDisplayName(int index) const
{
    if (index < 0 || index >= Size()) return {};
    return DisplayNameOf(m_entries[index]);
}

// For non-URLs only the text after the last '/' is kept. A slash at position 0, as in "/clip.mkv",
// leaves the whole string.
QString CMRUFileAndURLList::DisplayNameOf(const QString& entry)
{
    if (entry.isEmpty()) return {};
    QString name = entry;
    if (!PathIsURL(name)) {
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash > 0) name = name.mid(slash + 1);
    }
    if (name.size() > kMaxDisplay) name = name.left(kMaxDisplay) + QStringLiteral("...");
    return name;
}

QString CMRUFileAndURLList::EntryName(int index) const
{
    QString name = m_entryFormat;
    // Every "%d" in the format is replaced by the 1-based index, so index 0 gives "1".
    return name.replace(QStringLiteral("%d"), QString::number(index + 1));
}

void CMRUFileAndURLList::ReadList(const CProfileStore& store)
{
    // One value is read per slot, so the list length comes from the constructor, never from how
    // many keys the store holds.
    for (int i = 0; i < Size(); ++i) m_entries[i] = store.GetProfileString(m_section, EntryName(i));
}

void CMRUFileAndURLList::WriteList(CProfileStore& store) const
{
    for (int i = 0; i < Size(); ++i) {
        // Empty slots delete their key, so an entry removed from the list does not come back on
        // the next ReadList.
        if (m_entries[i].isEmpty())
            store.RemoveEntry(m_section, EntryName(i));
        else
            store.WriteProfileString(m_section, EntryName(i), m_entries[i]);
    }
}
