// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/language_table.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

using MediaPlayer::LanguageName;

// Two- and three-letter codes, in both three-letter forms (fre/fra, ger/deu, chi/zho), map to one
// English name, and their case is ignored (FR, Eng).
TEST(LanguageTable, CodesOfEveryFormMapToTheEnglishName)
{
    const struct {
        const char* code;
        const char* name;
    } rows[] = {
        {"fre", "French"},  {"fra", "French"},       {"fr", "French"},  {"FR", "French"},   {"Eng", "English"},
        {"ger", "German"},  {"deu", "German"},       {"de", "German"},  {"tur", "Turkish"}, {"chi", "Chinese"},
        {"zho", "Chinese"}, {"und", "Undetermined"}, {"ara", "Arabic"},
    };
    for (const auto& r : rows) EXPECT_EQ(LanguageName(r.code), std::optional<std::string>(r.name)) << r.code;
}

// Without the switch only codes are looked up: a full name, a four-letter string, an empty string
// or one with spaces gives nullopt.
TEST(LanguageTable, UnknownCodesAndNamesWithoutTheSwitchGiveNothing)
{
    for (const char* text : {"xyz", "x", "", "engl", "English", "e n"})
        EXPECT_EQ(LanguageName(text), std::nullopt) << text;
}

// With the switch a name is matched ignoring case and returned as typed; "Spanish" matches a row
// that lists several names, and a code still maps to the table's name.
TEST(LanguageTable, NamesAreAcceptedWithTheSwitchAndComeBackUnchanged)
{
    EXPECT_EQ(LanguageName("english", true), std::optional<std::string>("english"));
    EXPECT_EQ(LanguageName("TURKISH", true), std::optional<std::string>("TURKISH"));
    EXPECT_EQ(LanguageName("Spanish", true), std::optional<std::string>("Spanish"));  // row "Spanish; Castilian"
    EXPECT_EQ(LanguageName("tur", true), std::optional<std::string>("Turkish"));
    EXPECT_EQ(LanguageName("Directors", true), std::nullopt);
    EXPECT_EQ(LanguageName("srt", true), std::nullopt);
}

// Every iso639_2 entry must be distinct, and the table must hold more than 480 of them.
TEST(LanguageTable, ThreeLetterCodesAreUnique)
{
    std::set<std::string> seen;
    for (const auto& e : MediaPlayer::LanguageTable()) EXPECT_TRUE(seen.insert(e.iso639_2).second) << e.iso639_2;
    EXPECT_GT(seen.size(), 480u);
}

}  // namespace
