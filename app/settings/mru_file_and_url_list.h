// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

class CProfileStore;

// A recent list that keeps entries as given (URLs survive as typed): entry 0 is the most recent.
class CMRUFileAndURLList {
public:
    CMRUFileAndURLList(int firstCommand, const QString& section, const QString& entryFormat, int size,
                       int displayLength);

    // Moves an equal entry (exact comparison) to the top, or pushes the last one out.
    void Add(const QString& text);
    void Remove(int index);
    int Size() const { return static_cast<int>(m_entries.size()); }
    int FirstCommand() const { return m_firstCommand; }
    const QString& operator[](int index) const { return m_entries[index]; }
    bool IsEmpty() const;

    // The menu text: the file name of a local path, a URL whole; cut to 96 characters + "...".
    QString GetDisplayName(int index) const;
    static QString DisplayNameOf(const QString& entry);

    void ReadList(const CProfileStore& store);
    void WriteList(CProfileStore& store) const;

private:
    QString EntryName(int index) const;

    int m_firstCommand;
    QString m_section;
    QString m_entryFormat;  // "File%d": numbered from 1
    int m_displayLength;    // kept for the menu code; names are cut at 96 characters
    std::vector<QString> m_entries;
};
