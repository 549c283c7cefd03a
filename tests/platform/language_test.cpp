// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <gtest/gtest.h>

#include "platform/language.h"
#include "platform/string_table.h"
#include "support/test_support.h"

namespace {

using Language::LangId;

// Each case lists the candidate ids in order, the ids the loader callback accepts, the id expected
// back and every id the walk must try, in order.
TEST(Language, CandidateWalkTriesVariantsInOrder)
{
    struct Case {
        const char* name;
        std::vector<LangId> candidates;
        std::vector<LangId> available;
        LangId chosen;
        std::vector<LangId> tried;
    };
    // From the tried lists: a zero candidate is skipped, and each candidate is followed by its
    // primary id (0x0807 then 0x0007) and then by that primary's default sublanguage (0x0407). An
    // id already tried is not tried again. When nothing loads, the result is 0.
    const Case cases[] = {
        {"stored id wins", {0x0407, 0x0409}, {0x0407, 0x0409}, 0x0407, {0x0407}},
        {"zero skipped", {0, 0x0409}, {0x0409}, 0x0409, {0x0409}},
        {"regional falls to primary", {0x0807, 0x0409}, {0x0007}, 0x0007, {0x0807, 0x0007}},
        {"regional falls to default sublanguage", {0x0807, 0x0409}, {0x0407}, 0x0407, {0x0807, 0x0007, 0x0407}},
        {"default sublanguage not retried", {0x0407, 0x0409}, {0x0409}, 0x0409, {0x0407, 0x0007, 0x0409}},
        {"nothing loads", {0x0419}, {}, 0, {0x0419, 0x0019}},
    };
    for (const Case& c : cases) {
        std::vector<LangId> tried;
        // The callback records every id offered and accepts it only if it is in the case's
        // available list, so both the order and the stopping point are checked.
        const LangId chosen = Language::Choose(c.candidates, [&](LangId id) {
            tried.push_back(id);
            return std::find(c.available.begin(), c.available.end(), id) != c.available.end();
        });
        EXPECT_EQ(chosen, c.chosen) << c.name;
        EXPECT_EQ(tried, c.tried) << c.name;
    }
}

TEST(Language, LocaleNamesMapToLangIds)
{
    // Codeset and modifier suffixes ("."/"@") are ignored, '-' and '_' both separate the region,
    // and "C" maps to 0.
    EXPECT_EQ(Language::FromLocaleName("en_US.UTF-8"), 0x0409);
    EXPECT_EQ(Language::FromLocaleName("de"), 0x0407);
    EXPECT_EQ(Language::FromLocaleName("pt-BR"), 0x0416);
    EXPECT_EQ(Language::FromLocaleName("tr_TR@euro"), 0x041F);
    EXPECT_EQ(Language::FromLocaleName("C"), 0);
    // IsoName gives only the language part, so the Swiss German id 0x0C07 yields "de", and id 0
    // yields an empty string.
    EXPECT_EQ(Language::IsoName(0x0C07), "de");
    EXPECT_EQ(Language::IsoName(0x0000), "");
}

TEST(Language, MissingLanguageFolderFallsBackToBuiltIn)
{
    // With no readable folder no translation loads, so ChooseAndLoad reports kBuiltIn and Str
    // answers from the built-in table. An unknown id gives an empty string.
    CLanguageLoader loader({"/nonexistent/lang"});
    EXPECT_FALSE(loader.TryLanguage(0x0407));
    EXPECT_EQ(loader.ChooseAndLoad(0x0407), Language::kBuiltIn);
    EXPECT_EQ(Str(57344), "Pelmora");
    EXPECT_EQ(Str(12345), "");
}

}  // namespace

#include <QCoreApplication>
#include <QFileInfo>

namespace {

TEST(Language, GermanTranslationLoadsAndBuiltInUnloadsIt)
{
    const QString folder = QString::fromStdString(pelmora_test::BinaryPath("lang"));
    // Depends on the build having produced pelmora.de.qm beside the binary, and skips otherwise.
    if (!QFileInfo::exists(folder + "/pelmora.de.qm")) GTEST_SKIP() << "translations not built";
    int argc = 1;
    char name[] = "language_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CLanguageLoader loader({folder});
    // The regional id is returned as asked, even though the German file is the one that loads.
    EXPECT_EQ(loader.ChooseAndLoad(0x0807), 0x0807);  // same language file as de_DE
    EXPECT_EQ(Str(306), "Bearbeiten");
    // Loading kBuiltIn must unload the German translation, so the same string id reads in English
    // again.
    EXPECT_TRUE(loader.TryLanguage(Language::kBuiltIn));
    EXPECT_EQ(Str(306), "Edit");
}

}  // namespace
