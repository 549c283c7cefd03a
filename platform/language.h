// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class QTranslator;

// Interface languages, kept as Windows LANGIDs (primary language in the low 10 bits,
// sublanguage above) so stored "LanguageId" values mean the same thing.
namespace Language {

using LangId = std::uint16_t;
constexpr LangId kBuiltIn = 0x0409;  // English (United States)

// Two-letter ISO 639-1 name of a LANGID's primary language, or "" when unknown.
QString IsoName(LangId id);
// LANGID of a locale name such as "de", "de_DE", "pt-BR"; 0 when unknown.
LangId FromLocaleName(const QString& name);

// Walks the candidates in order (0 skipped); each is tried as given, then as its primary language
// alone when it has a sublanguage, then as primary | 0x400 unless its sublanguage is already the
// default one. Returns the first that `tryLanguage` accepts, or 0.
LangId Choose(const std::vector<LangId>& candidates, const std::function<bool(LangId)>& tryLanguage);

// The user's and the system's interface languages ($LANGUAGE, QLocale::uiLanguages, the
// system locale), as LANGIDs.
std::vector<LangId> UserCandidates();

}  // namespace Language

// Loads lang/pelmora.<xx>.qm (beside the program, or ../share/pelmora/lang) into the application.
class CLanguageLoader {
public:
    explicit CLanguageLoader(QStringList searchFolders = DefaultFolders());
    ~CLanguageLoader();
    Q_DISABLE_COPY_MOVE(CLanguageLoader)

    static QStringList DefaultFolders();

    // The built-in language unloads any translation; another one loads its file.
    bool TryLanguage(Language::LangId id);
    // Start-up choice: the stored id, the user's languages, then the built-in one.
    Language::LangId ChooseAndLoad(Language::LangId stored);
    Language::LangId Current() const { return m_current; }

private:
    QStringList m_folders;
    std::unique_ptr<QTranslator> m_translator;
    Language::LangId m_current = Language::kBuiltIn;
};
