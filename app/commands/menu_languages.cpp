// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/menu_languages.h"

#include <algorithm>

#include <QDir>

#include "platform/language.h"

// The built-in language goes first, so a translation file naming it is not added a second time.
std::vector<int> InterfaceLanguagesIn(const QStringList& folders)
{
    std::vector<int> languages{Language::kBuiltIn};
    for (const QString& folder : folders) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("pelmora.*.qm")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // For example, "pelmora.de.qm" has 13 characters, so mid(8, 2) gives "de".
            const QString name = file.mid(8, file.size() - 8 - 3);  // between "pelmora." and ".qm"
            const int id = Language::FromLocaleName(name);
            // A name that FromLocaleName does not recognise gives 0 and is skipped. A language
            // found in more than one folder keeps only its first place.
            if (id != 0 && std::find(languages.begin(), languages.end(), id) == languages.end())
                languages.push_back(id);
        }
    }
    return languages;
}
