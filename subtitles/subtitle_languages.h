// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

class SubtitleSettings;

// The "LanguagePreferenceSubs" setting as two-letter codes: tokens split at ",", ";" and " ";
// a token shorter than three characters stays as it is, a longer one is read as an ISO 639-2 code
// and replaced by its ISO 639-1 code (a language without one keeps its three letters).
std::vector<std::string> PreferredLanguages2(const SubtitleSettings& settings);

// The same setting as three-letter codes; when it is empty, the user's and then the system's
// interface language (ISO 639-2; one of them when both are equal or the user's is unknown).
std::vector<std::string> PreferredLanguages3(const SubtitleSettings& settings, const std::string& userLanguage3,
                                             const std::string& systemLanguage3);

// True when no language is preferred or `code` is one of the preferred two-letter codes.
bool IsWantedLanguage(const SubtitleSettings& settings, const std::string& code);

// English name of a two- or three-letter code (any case), or nothing.
std::optional<std::string> LanguageName(const std::string& code);

// ISO 639-1 code of an ISO 639-2 code, "" when the language has none or is unknown.
std::string TwoLetterCode(const std::string& threeLetterCode);
