// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/widgets/persist_view_config.h"

#include "platform/profile_store.h"

namespace {

const QString kListSeparator = QStringLiteral(", ");

}  // namespace

// Surrounding spaces are trimmed, so " 12 " gives 12. A missing value parses from an empty string
// and fails, so it gives the default, as "12px" does.
int PersistViewConfig::GetIntSetting(const QString& name, int defaultValue) const
{
    bool ok = false;
    const int value = GetSetting(name, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// Only TRUE or FALSE, in any case, are understood; "1", "yes" or a missing value give the default.
bool PersistViewConfig::GetBoolSetting(const QString& name, bool defaultValue) const
{
    const QString value = GetSetting(name, QString()).trimmed();
    if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
    if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
    return defaultValue;
}

double PersistViewConfig::GetFloatSetting(const QString& name, double defaultValue) const
{
    bool ok = false;
    const double value = GetSetting(name, QString()).trimmed().toDouble(&ok);
    return ok ? value : defaultValue;
}

// The value is split on commas and trimmed, and empty pieces are dropped, so "a, , b" reads as a
// and b. Lists written with ", " read back unchanged.
QStringList PersistViewConfig::GetArraySetting(const QString& name) const
{
    QStringList values;
    for (const QString& value : GetSetting(name, QString()).split(QLatin1Char(','))) {
        if (!value.trimmed().isEmpty()) values << value.trimmed();
    }
    return values;
}

void PersistViewConfig::SetIntSetting(const QString& name, int value)
{
    SetSetting(name, QString::number(value));
}

void PersistViewConfig::SetBoolSetting(const QString& name, bool value)
{
    SetSetting(name, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void PersistViewConfig::SetFloatSetting(const QString& name, double value)
{
    // The value is always written with four decimals: 1.5 is stored as "1.5000".
    SetSetting(name, QString::number(value, 'f', kFloatDecimals));
}

void PersistViewConfig::SetArraySetting(const QString& name, const QStringList& values)
{
    SetSetting(name, values.join(kListSeparator));
}

QString PersistViewConfigLocal::GetSetting(const QString& name, const QString& defaultValue, bool* found) const
{
    const auto it = m_values.find(name);
    // `found` is written on both paths, so a caller can tell a stored value equal to the default
    // from a missing one.
    if (found) *found = it != m_values.end();
    return it != m_values.end() ? it->second : defaultValue;
}

void PersistViewConfigLocal::SetSetting(const QString& name, const QString& value)
{
    m_values[name] = value;
}

// A stored value wins. Otherwise the defaults table answers and sets `found`, so a name known only
// to the defaults still reports found.
QString PersistViewConfigDefault::GetSetting(const QString& name, const QString& defaultValue, bool* found) const
{
    bool stored = false;
    QString value = ReadSetting(name, defaultValue, &stored);
    if (stored) {
        if (found) *found = true;
        return value;
    }
    return m_defaults.GetSetting(name, defaultValue, found);
}

void PersistViewConfigDefault::ResetConfigDefault()
{
    // With an active profile its section is emptied first, so only the defaults remain. Without
    // one, the defaults are written over the view's own section and names missing from the
    // defaults stay there.
    RemoveCurrentConfig();
    for (const auto& [name, value] : m_defaults.Values()) WriteSetting(name, value);
}

// The list lives in the view's own section, not a profile section. Names are trimmed and blanks
// dropped.
QStringList PersistViewConfigProfiles::GetProfiles() const
{
    QStringList profiles;
    for (const QString& profile :
         ReadProfile(m_viewName, QStringLiteral("CurrentProfiles"), QString(), nullptr).split(QLatin1Char(','))) {
        if (!profile.trimmed().isEmpty()) profiles << profile.trimmed();
    }
    return profiles;
}

void PersistViewConfigProfiles::AddProfile(const QString& profile)
{
    QStringList profiles = GetProfiles();
    // Blank names and names already listed are ignored; the check is case-sensitive.
    if (profile.trimmed().isEmpty() || profiles.contains(profile)) return;
    profiles << profile;
    WriteProfile(m_viewName, QStringLiteral("CurrentProfiles"), profiles.join(kListSeparator));
}

QString PersistViewConfigProfiles::GetActiveProfile() const
{
    // A stored active profile wins. Otherwise the first listed profile is used, and the result is
    // empty when there are neither.
    QString active = ReadProfile(m_viewName, QStringLiteral("ActiveProfile"), QString(), nullptr);
    if (!active.isEmpty()) return active;
    const QStringList profiles = GetProfiles();
    return profiles.isEmpty() ? QString() : profiles.front();
}

void PersistViewConfigProfiles::SetActiveProfile(const QString& profile)
{
    WriteProfile(m_viewName, QStringLiteral("ActiveProfile"), profile);
}

QString PersistViewConfigProfiles::ActiveSection() const
{
    const QString active = GetActiveProfile();
    // For view V and profile P the section is "V__P"; with no profile it is V itself.
    return active.isEmpty() ? m_viewName : m_viewName + QStringLiteral("__") + active;
}

void PersistViewConfigProfiles::RemoveCurrentConfig()
{
    // Without a profile the values share the view's own section; keep the profile list there.
    if (GetActiveProfile().isEmpty()) return;
    // Only the profile's section is removed, so CurrentProfiles and ActiveProfile in the view's
    // section survive.
    RemoveSection(ActiveSection());
}

QString PersistViewConfigProfiles::ReadSetting(const QString& name, const QString& defaultValue, bool* found) const
{
    // The section is worked out again on every read and write, so SetActiveProfile takes effect on
    // the next call.
    return ReadProfile(ActiveSection(), name, defaultValue, found);
}

void PersistViewConfigProfiles::WriteSetting(const QString& name, const QString& value)
{
    WriteProfile(ActiveSection(), name, value);
}

QString PersistViewConfigWinApp::ReadProfile(const QString& section, const QString& name, const QString& defaultValue,
                                             bool* found) const
{
    // Presence is checked first, so `found` is exact and an absent entry returns the caller's
    // default.
    const bool stored = m_store.HasEntry(section, name);
    if (found) *found = stored;
    return stored ? m_store.GetProfileString(section, name, defaultValue) : defaultValue;
}

void PersistViewConfigWinApp::WriteProfile(const QString& section, const QString& name, const QString& value)
{
    m_store.WriteProfileString(section, name, value);
}

void PersistViewConfigWinApp::RemoveSection(const QString& section)
{
    m_store.RemoveSection(section);
}
