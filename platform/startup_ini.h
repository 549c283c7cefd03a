// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The small INI file in the data folder ("<data folder>/Pelmora.ini", section "Pelmora") that is
// read before the profile: "OneInstance" and the snapshot counter. Every write reaches the disk at once.
class CStartupIni {
public:
    explicit CStartupIni(const QString& dataFolder);

    static QString FileName(const QString& dataFolder);
    QString Path() const { return m_path; }

    int GetPrivateProfileInt(const QString& key, int defaultValue) const;
    bool WritePrivateProfileString(const QString& key, const QString& value);

private:
    QString m_path;
};
