// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace Language {

namespace {

// Pairs a primary-language number, the low 10 bits of a LANGID, with its ISO name.
struct Primary {
    LangId id;
    const char* iso;
};

constexpr Primary kPrimaries[] = {
    {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"}, {0x08, "el"},
    {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"}, {0x0E, "hu"}, {0x10, "it"}, {0x11, "ja"},
    {0x12, "ko"}, {0x13, "nl"}, {0x14, "nb"}, {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"},
    {0x1B, "sk"}, {0x1D, "sv"}, {0x1E, "th"}, {0x1F, "tr"}, {0x21, "id"}, {0x22, "uk"}, {0x24, "sl"}, {0x25, "et"},
    {0x26, "lv"}, {0x27, "lt"}, {0x29, "fa"}, {0x2A, "vi"},
};

// Maps a locale name to a full LANGID for regions that the primary | 0x400 rule would not produce.
struct Regional {
    const char* name;
    LangId id;
};

// Regions whose LANGID is not the default sublanguage.
constexpr Regional kRegionals[] = {
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416},
    {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"es_MX", 0x080A},
};

}  // namespace

QString IsoName(LangId id)
{
    // For example 0x0C0C & 0x3FF = 0x0C, which gives "fr"; primaries missing from the table give
    // "".
    const LangId primary = id & 0x3FF;
    for (const Primary& p : kPrimaries)
        if (p.id == primary) return QString::fromLatin1(p.iso);
    return {};
}

LangId FromLocaleName(const QString& name)
{
    QString normal = name;
    // Normalising turns "pt-BR.UTF-8@euro" into "pt_BR", which then matches the regional entry
    // 0x0416.
    normal.replace(QLatin1Char('-'), QLatin1Char('_'));
    normal = normal.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    for (const Regional& r : kRegionals)
        if (normal.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0) return r.id;
    // For example "de_DE" has no regional entry, so it gives "de" and then 0x400 | 0x07 = 0x0407.
    const QString language = normal.section(QLatin1Char('_'), 0, 0).toLower();
    // Both names map to 0x0414, whose primary 0x14 is "nb" in kPrimaries.
    if (language == QLatin1String("no") || language == QLatin1String("nn")) return 0x0414;
    for (const Primary& p : kPrimaries)
        if (language == QLatin1String(p.iso)) return static_cast<LangId>(0x400 | p.id);
    return 0;
}

// For example 0x0809 is tried as given, then as 0x09 because it exceeds 1023, then as 0x0409
// because its sublanguage 2 is not 1.
LangId Choose(const std::vector<LangId>& candidates, const std::function<bool(LangId)>& tryLanguage)
{
    for (const LangId candidate : candidates) {
        // Zeros, which FromLocaleName returns for unknown names, are skipped.
        if (candidate == 0) continue;
        if (tryLanguage(candidate)) return candidate;
        const LangId primary = candidate & 0x3FF;
        // A value above 1023 has sublanguage bits set, so the primary alone is a different id
        // worth trying.
        if (candidate > 1023 && tryLanguage(primary)) return primary;
        // This step is skipped for 0x0407, whose sublanguage is already 1; for a bare 0x09 it
        // tries 0x0409.
        if ((candidate >> 10) != 1 && tryLanguage(static_cast<LangId>(primary | 0x400)))
            return static_cast<LangId>(primary | 0x400);
    }
    return 0;
}

std::vector<LangId> UserCandidates()
{
    std::vector<LangId> ids;
    const QByteArray language = qgetenv("LANGUAGE");
    // $LANGUAGE is colon-separated and empty parts are skipped; "fr_CA:fr" yields 0x0C0C, then
    // 0x040C.
    for (const QByteArray& part : language.split(':'))
        if (!part.isEmpty()) ids.push_back(FromLocaleName(QString::fromLatin1(part)));
    for (const QString& name : QLocale::system().uiLanguages()) ids.push_back(FromLocaleName(name));
    // Duplicates are not removed, so Choose may try the same id more than once.
    ids.push_back(FromLocaleName(QLocale::system().name()));
    return ids;
}

}  // namespace Language

CLanguageLoader::CLanguageLoader(QStringList searchFolders) : m_folders(std::move(searchFolders)) {}

CLanguageLoader::~CLanguageLoader()
{
    // The translator is removed from the application before the unique_ptr deletes it, so the
    // application never keeps a deleted translator.
    if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
}

QStringList CLanguageLoader::DefaultFolders()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // Both folders are relative to the executable's own directory.
    return {dir + QStringLiteral("/lang"), dir + QStringLiteral("/../share/pelmora/lang")};
}

bool CLanguageLoader::TryLanguage(Language::LangId id)
{
    // The built-in language always succeeds: it only unloads any translation.
    if (id == Language::kBuiltIn) {
        if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
        m_current = id;
        return true;
    }
    const QString iso = Language::IsoName(id);
    if (iso.isEmpty()) return false;
    // The new translator is loaded before the old one is removed, so a failed load keeps the
    // current translation and m_current.
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : m_folders) {
        // The first folder holding the file wins, for example "pelmora.de.qm".
        if (translator->load(QStringLiteral("pelmora.") + iso, folder, QString(), QStringLiteral(".qm"))) {
            if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
            m_translator = std::move(translator);
            QCoreApplication::installTranslator(m_translator.get());
            m_current = id;
            return true;
        }
    }
    return false;
}

Language::LangId CLanguageLoader::ChooseAndLoad(Language::LangId stored)
{
    // The stored id comes first, and a stored 0 is skipped; the built-in id comes last and
    // TryLanguage always accepts it, so the result is never 0.
    std::vector<Language::LangId> candidates{stored};
    for (Language::LangId id : Language::UserCandidates()) candidates.push_back(id);
    candidates.push_back(Language::kBuiltIn);
    return Language::Choose(candidates, [this](Language::LangId id) { return TryLanguage(id); });
}
