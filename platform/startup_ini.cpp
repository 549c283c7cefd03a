// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startup_ini.h"

#include "platform/profile_store.h"

namespace {
// Every key of the file lives in this one section.
const QString kSection = QStringLiteral("Pelmora");
}

CStartupIni::CStartupIni(const QString& dataFolder) : m_path(FileName(dataFolder)) {}

QString CStartupIni::FileName(const QString& dataFolder)
{
    // An empty data folder gives an empty path, which makes reads return the default and writes
    // return false.
    return dataFolder.isEmpty() ? QString() : dataFolder + QStringLiteral("/Pelmora.ini");
}

int CStartupIni::GetPrivateProfileInt(const QString& key, int defaultValue) const
{
    if (m_path.isEmpty()) return defaultValue;
    // A new store for each call reads the file as it is on disk at that moment.
    return CProfileStore(m_path).GetProfileInt(kSection, key, defaultValue);
}

bool CStartupIni::WritePrivateProfileString(const QString& key, const QString& value)
{
    if (m_path.isEmpty()) return false;
    CProfileStore store(m_path);
    store.WriteProfileString(kSection, key, value);
    // Each write is saved at once, replacing the file atomically.
    return store.Save();
}
