// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QString>

class QSettings;

// The per-user profile (what the Windows registry key held): sections of named integer and
// string values in one INI file, 0600, replaced atomically on Save.
// An empty section name addresses a top-level value (e.g. "LanguageId").
class CProfileStore {
public:
    // Opens the default file, ~/.config/Pelmora/Pelmora.conf.
    CProfileStore();
    explicit CProfileStore(const QString& path);
    virtual ~CProfileStore();

    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    static QString DefaultPath();
    QString Path() const { return m_path; }

    // A missing value, or one that is not a decimal integer, gives `defaultValue`.
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = QString()) const;
    bool HasEntry(const QString& section, const QString& entry) const;

    void WriteProfileInt(const QString& section, const QString& entry, int value);
    void WriteProfileString(const QString& section, const QString& entry, const QString& value);
    void RemoveEntry(const QString& section, const QString& entry);
    // Forgets every value of a (non-empty) section.
    void RemoveSection(const QString& section);

    // Writes the file: a temporary copy renamed over the old one, so a crash leaves either
    // the old or the new file. Returns false when the file could not be written.
    bool Save();

private:
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};
