// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "platform/known_folders.h"

namespace {

// Builds the QSettings key for a value: ("", "LanguageId") gives "LanguageId", and ("Video",
// "Zoom") gives "Video/Zoom", which the INI format stores as Zoom under [Video].
QString Key(const QString& section, const QString& entry)
{
    return section.isEmpty() ? entry : section + QLatin1Char('/') + entry;
}

// Mode 0600, applied both before and after each write.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// QSaveFile copies the permissions of an existing file to its replacement, so a file that
// exists before the first write keeps the profile private from the start.
void EnsurePrivateFile(const QString& path)
{
    // Without O_TRUNC an existing profile keeps its contents, and a missing one is created empty;
    // the descriptor serves only to make the file exist. setPermissions then forces 0600, whatever
    // the umask or an earlier mode left.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    QFile::setPermissions(path, kOwnerOnly);
}

}  // namespace

CProfileStore::CProfileStore() : CProfileStore(DefaultPath()) {}

CProfileStore::CProfileStore(const QString& path)
    : m_path(path), m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    // With atomic sync required, QSettings writes a temporary file and renames it over the
    // profile, and reports an error instead of rewriting the file in place.
    m_settings->setAtomicSyncRequired(true);
}

CProfileStore::~CProfileStore() = default;

QString CProfileStore::DefaultPath()
{
    return KnownFolders::ConfigFolder() + QStringLiteral("/Pelmora.conf");
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    const QVariant value = m_settings->value(Key(section, entry));
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    // Values are stored as text, so " 42 " reads as 42, while "4x" or "" fall back to
    // defaultValue.
    const int parsed = value.toString().trimmed().toInt(&ok);
    return ok ? parsed : defaultValue;
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const
{
    const QVariant value = m_settings->value(Key(section, entry));
    if (!value.isValid()) return defaultValue;
    // An unquoted value with commas (hand-edited file) comes back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) const
{
    return m_settings->contains(Key(section, entry));
}

void CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    // Integers are written as decimal strings, which is the form GetProfileInt parses.
    m_settings->setValue(Key(section, entry), QString::number(value));
}

void CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    m_settings->setValue(Key(section, entry), value);
}

void CProfileStore::RemoveEntry(const QString& section, const QString& entry)
{
    m_settings->remove(Key(section, entry));
}

void CProfileStore::RemoveSection(const QString& section)
{
    // QSettings::remove with an empty key would clear every key of the current group, that is, the
    // whole profile, so an empty section does nothing.
    if (!section.isEmpty()) m_settings->remove(section);
}

// Order matters: the folder must exist before the file can be created, the private file must exist
// before sync so that the replacement inherits its mode, and the mode is set once more after the
// rename.
bool CProfileStore::Save()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!KnownFolders::CreatePrivateFolder(folder)) return false;
    EnsurePrivateFile(m_path);
    m_settings->sync();
    QFile::setPermissions(m_path, kOwnerOnly);
    // Only the QSettings status decides the result; the permission calls are not checked.
    return m_settings->status() == QSettings::NoError;
}
