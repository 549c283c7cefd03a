// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_languages.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "engine/language_table.h"
#include "subtitles/subtitle_settings.h"

namespace {

std::vector<std::string> SplitLanguages(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string token;
    // The "," appended to the text flushes the last token, and runs of separators give no empty
    // tokens: "eng; fre,,de" gives {"eng","fre","de"}.
    for (const char c : text + ",") {
        if (c == ',' || c == ';' || c == ' ') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    return tokens;
}

std::string Lower(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 valid arguments for tolower.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

// Case-insensitive scan of the language table; the first ISO 639-2 match wins and its ISO 639-1
// field is returned.
std::string TwoLetterCode(const std::string& threeLetterCode)
{
    for (const MediaPlayer::LanguageEntry& e : MediaPlayer::LanguageTable()) {
        if (strcasecmp(e.iso639_2, threeLetterCode.c_str()) == 0) return e.iso639_1;
    }
    return {};
}

std::optional<std::string> LanguageName(const std::string& code)
{
    return MediaPlayer::LanguageName(code);
}

std::vector<std::string> PreferredLanguages2(const SubtitleSettings& settings)
{
    std::vector<std::string> codes;
    for (const std::string& token : SplitLanguages(settings.GetString(kLanguagePreferenceSubs))) {
        // Short tokens are kept unchanged, case included; longer ones are cut to three letters and
        // lowered, so "English" becomes "eng" and then its two-letter code when the table has one.
        if (token.size() < 3) {
            codes.push_back(token);
            continue;
        }
        const std::string three = Lower(token.substr(0, 3));
        const std::string two = TwoLetterCode(three);
        codes.push_back(two.empty() ? three : two);
    }
    return codes;
}

std::vector<std::string> PreferredLanguages3(const SubtitleSettings& settings, const std::string& userLanguage3,
                                             const std::string& systemLanguage3)
{
    std::string text = settings.GetString(kLanguagePreferenceSubs);
    // With no setting, user "fre" and system "eng" give {"fre","eng"}, and an empty user language
    // gives {"eng"}; tokens are not converted to other codes.
    if (text.empty()) {
        if (userLanguage3.empty() || userLanguage3 == systemLanguage3)
            text = systemLanguage3;
        else
            text = userLanguage3 + "," + systemLanguage3;
    }
    return SplitLanguages(text);
}

bool IsWantedLanguage(const SubtitleSettings& settings, const std::string& code)
{
    // Re-reads the setting on every call; the comparison is exact and case-sensitive.
    const std::vector<std::string> wanted = PreferredLanguages2(settings);
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), code) != wanted.end();
}
