// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// User-visible texts by number, in English, translated through the installed QTranslator
// (context "Pelmora"). An unknown number gives an empty string.
QString Str(int id);

// The English text of a number, untranslated (empty when unknown).
const char* StrSource(int id);
