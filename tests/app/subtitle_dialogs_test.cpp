// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/dialogs/subtitle_dl_dlg.h"
#include "app/dialogs/subtitle_up_dlg.h"
#include "platform/profile_store.h"
#include "subtitles/subtitle_manager.h"
#include "subtitles/subtitle_provider.h"
#include "subtitles/subtitle_settings.h"
#include "support/test_support.h"

namespace Msg = SubtitleMessages;

namespace {

// Kept for the program's lifetime for the same reason as in the other dialog tests: QApplication
// holds on to argc.
int g_argc = 1;
char g_name[] = "subtitle_dialogs_test";
char* g_argv[] = {g_name, nullptr};

// A provider with a chosen name and feature mask. Supports is true only when every requested bit
// is in the mask, so a mask of kFeatureUpload answers yes to kFeatureUpload, while a mask of 0
// answers yes only to 0. Search and Download return 1 and do nothing else, and the language set
// stays empty.
class NamedProvider : public SubtitleProvider {
public:
    NamedProvider(const SubtitleSettings& settings, std::string name, int features)
        : SubtitleProvider(settings), m_name(std::move(name)), m_features(features)
    {}
    std::string Name() const override { return m_name; }
    std::string HomeUrl() const override { return {}; }
    const std::set<std::string>& SupportedLanguages() override { return m_languages; }
    bool Supports(int features) const override { return (m_features & features) == features; }
    int Search(SubtitleInfo&, const SubtitleResultSink&) override { return 1; }
    int Download(SubtitleInfo&) override { return 1; }

private:
    std::string m_name;
    int m_features;
    std::set<std::string> m_languages;
};

// The members are built in declaration order, so app comes first and the dialog is destroyed
// before it. The dialog's actions only count calls or keep copies, so tests read searches, aborts
// and downloads to see what the dialog asked for.
struct Fixture {
    QApplication app{g_argc, g_argv};
    MemorySubtitleSettings settings;
    std::shared_ptr<SubtitleProvider> provider = std::make_shared<NamedProvider>(settings, "Service", 0);
    int searches = 0;
    int aborts = 0;
    std::vector<SubtitleInfo> downloads;
    std::unique_ptr<SubtitleDlDlg> dialog;

    // The profile is passed straight to the dialog; the settings test passes one to check what the
    // dialog stores.
    explicit Fixture(CProfileStore* profile = nullptr)
    {
        SubtitleDlDlg::Actions actions;
        actions.startSearch = [this] { ++searches; };
        actions.startDownload = [this](const SubtitleInfo& r) { downloads.push_back(r); };
        actions.abort = [this] { ++aborts; };
        dialog = std::make_unique<SubtitleDlDlg>(std::move(actions), profile);
    }

    // Fills one result with a fixed language, title, year and single disc. score comes in unsigned
    // and is stored as int32_t. Every result shares the fixture's provider.
    SubtitleInfo Result(int32_t id, const std::string& name, int downloadCount, double fps, uint32_t score = 0)
    {
        SubtitleInfo r;
        r.id = id;
        r.fileName = name;
        r.downloads = downloadCount;
        r.frameRate = fps;
        r.score = static_cast<int32_t>(score);
        r.provider = provider;
        r.languageCode = "en";
        r.title = "Movie";
        r.year = 2020;
        r.cdNumber = 1;
        r.cdCount = 1;
        return r;
    }
    // Texts of one column in the list's current row order; the sorting checks compare these.
    std::vector<QString> Column(int column) const
    {
        std::vector<QString> texts;
        for (int row = 0; row < dialog->List().topLevelItemCount(); ++row)
            texts.push_back(dialog->List().topLevelItem(row)->text(column));
        return texts;
    }
};

}  // namespace

TEST(SubtitleDlDlg, CellTexts)
{
    QApplication app(g_argc, g_argv);
    SubtitleInfo r;
    r.fileName = "<b>Movie</b>.srt";
    r.languageCode = "tr";
    r.languageName = "ignored";
    r.frameRate = 23.976;
    r.hearingImpaired = 0;
    r.downloads = 1234567;
    r.cdNumber = 1;
    r.cdCount = 2;
    r.title = "Show";
    r.episodeTitle = "Pilot";
    r.year = 2001;
    // Language comes from the code when one is set, so tr gives Turkish and languageName is
    // ignored. The frame rate prints with six decimals, and downloads use the current locale's
    // grouping. The disc reads cdNumber/cdCount, and the titles join title, episode title and
    // year.
    const std::pair<int, QString> cells[] = {
        {SubtitleDlDlg::kFileName, "<b>Movie</b>.srt"},
        {SubtitleDlDlg::kLanguage, "Turkish"},
        {SubtitleDlDlg::kFrameRate, "23.976000"},
        {SubtitleDlDlg::kHearingImpaired, "No"},
        {SubtitleDlDlg::kDownloads, QLocale().toString(1234567)},
        {SubtitleDlDlg::kDisc, "1/2"},
        {SubtitleDlDlg::kTitles, "Show: Pilot (2001)"},
    };
    for (const auto& [column, text] : cells) EXPECT_EQ(SubtitleDlDlg::CellText(r, column), text) << column;
    // Second pass with missing values. An empty code falls back to languageName. A negative rate
    // or download count shows "-". With no episode and a year of -1, only the title remains.
    r.languageCode = "";
    r.frameRate = -1;
    r.hearingImpaired = 1;
    r.downloads = -1;
    r.episodeTitle.clear();
    r.year = -1;
    EXPECT_EQ(SubtitleDlDlg::CellText(r, SubtitleDlDlg::kLanguage), "ignored");
    EXPECT_EQ(SubtitleDlDlg::CellText(r, SubtitleDlDlg::kFrameRate), "-");
    EXPECT_EQ(SubtitleDlDlg::CellText(r, SubtitleDlDlg::kHearingImpaired), "Yes");
    EXPECT_EQ(SubtitleDlDlg::CellText(r, SubtitleDlDlg::kDownloads), "-");
    EXPECT_EQ(SubtitleDlDlg::CellText(r, SubtitleDlDlg::kTitles), "Show");
    // NaturalCompare ignores case and compares digit runs by value: 2 < 10, and 007 equals 7.
    EXPECT_LT(NaturalCompare("ep2", "EP10"), 0);
    EXPECT_EQ(NaturalCompare("a007", "A7"), 0);
}

TEST(SubtitleDlDlg, SearchesOnceWhenShownAndAgainAfterAReset)
{
    Fixture f;
    f.dialog->show();
    // Showing the dialog with an empty list starts one search.
    EXPECT_EQ(f.searches, 1);
    // While a search runs, Abort replaces Refresh.
    f.dialog->OnReport(Msg::kSearchStarting, 1, 0, nullptr);
    EXPECT_EQ(f.dialog->StatusText(), "Searching...");
    EXPECT_FALSE(f.dialog->RefreshButton().isVisible());
    EXPECT_TRUE(f.dialog->AbortButton().isVisible());
    f.dialog->AbortButton().click();
    EXPECT_EQ(f.aborts, 1);
    std::vector<SubtitleInfo> results{f.Result(1, "a.srt", 5, 25)};
    // A thread's results arrive with kSearchThreadDone; the task's end message then writes the
    // count into the status and brings Refresh back.
    f.dialog->OnReport(Msg::kSearchThreadDone, kSubtitleDone, 0, &results);
    f.dialog->OnReport(Msg::kSearchTaskDone, 0, 0, nullptr);
    EXPECT_EQ(f.dialog->StatusText(), "Online subtitles search completed, 1 subtitles found.");
    EXPECT_TRUE(f.dialog->RefreshButton().isVisible());
    EXPECT_FALSE(f.dialog->AbortButton().isVisible());

    f.dialog->hide();
    f.dialog->show();
    // Showing the dialog again with results in the list starts no new search.
    EXPECT_EQ(f.searches, 1) << "shown again with results";
    f.dialog->hide();
    f.dialog->OnReport(Msg::kSearchReset, 0, 0, nullptr);  // the media was closed
    EXPECT_EQ(f.dialog->List().topLevelItemCount(), 0);
    f.dialog->show();
    // The list emptied by the reset makes the next show search again, and Refresh searches once
    // more.
    EXPECT_EQ(f.searches, 2);
    f.dialog->RefreshButton().click();
    EXPECT_EQ(f.searches, 3);

    // A thread that was aborted lists nothing, whatever it had found.
    f.dialog->OnReport(Msg::kSearchThreadDone, kSubtitleAborted, 0, &results);
    EXPECT_EQ(f.dialog->List().topLevelItemCount(), 0);
    EXPECT_EQ(f.dialog->StatusText(), "Aborting...");
    // In kSearchTaskDone, a first value of 1 gives the aborted status; 0 with an empty list gives
    // the no-results status.
    f.dialog->OnReport(Msg::kSearchTaskDone, 1, 0, nullptr);
    EXPECT_EQ(f.dialog->StatusText(), "Aborted");
    EXPECT_TRUE(f.dialog->RefreshButton().isEnabled());
    f.dialog->OnReport(Msg::kSearchTaskDone, 0, 0, nullptr);
    EXPECT_EQ(f.dialog->StatusText(), "No subtitles found");
    // No connection.
    SubtitleInfo none;
    f.dialog->OnReport(Msg::kDownloadFailed, 0, 0, &none);
    EXPECT_EQ(f.dialog->StatusText(), "Failed");
}

TEST(SubtitleDlDlg, AutomaticSearchShowsTheHiddenWindowOnlyWithResults)
{
    Fixture f;
    std::vector<SubtitleInfo> results{f.Result(1, "a.srt", 5, 25)};
    // With a third value of 1 and nothing found, the hidden dialog stays hidden; once a thread has
    // delivered results, the same message shows it.
    f.dialog->OnReport(Msg::kSearchTaskDone, 0, 1, nullptr);
    EXPECT_FALSE(f.dialog->isVisible());
    f.dialog->OnReport(Msg::kSearchThreadDone, kSubtitleDone, 0, &results);
    f.dialog->OnReport(Msg::kSearchTaskDone, 0, 1, nullptr);
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.searches, 0) << "the results are there: showing searches nothing";
}

TEST(SubtitleDlDlg, SortingKeepsRowsWithoutAValueLast)
{
    Fixture f;
    // b10 has 50 downloads, no rate and score 3; b9 has no count, 25 fps and 9; a has 1200, 23.976
    // and 5; c has 7, no rate and 1. A value of -1 means none.
    std::vector<SubtitleInfo> results{f.Result(1, "b10.srt", 50, -1, 3), f.Result(2, "b9.srt", -1, 25, 9),
                                      f.Result(3, "a.srt", 1200, 23.976, 5), f.Result(4, "c.srt", 7, -1, 1)};
    f.dialog->OnReport(Msg::kSearchThreadDone, kSubtitleDone, 0, &results);
    // Order 0: by score, highest first.
    EXPECT_EQ(f.Column(0), (std::vector<QString>{"b9.srt", "a.srt", "b10.srt", "c.srt"}));

    f.dialog->SortBy(SubtitleDlDlg::kDownloads);  // starts descending
    EXPECT_EQ(f.dialog->SortOrder(), -1);
    // Descending downloads give 1200, 50 and 7, then b9, which has no count.
    EXPECT_EQ(f.Column(0), (std::vector<QString>{"a.srt", "b10.srt", "c.srt", "b9.srt"}));
    f.dialog->SortBy(SubtitleDlDlg::kDownloads);
    EXPECT_EQ(f.dialog->SortOrder(), 1);
    // Ascending gives 7, 50 and 1200, and b9 is still last: a missing value stays at the end in
    // both directions.
    EXPECT_EQ(f.Column(0), (std::vector<QString>{"c.srt", "b10.srt", "a.srt", "b9.srt"}));
    // A third click returns to order 0.
    f.dialog->SortBy(SubtitleDlDlg::kDownloads);
    EXPECT_EQ(f.dialog->SortOrder(), 0);

    f.dialog->SortBy(SubtitleDlDlg::kFrameRate);
    EXPECT_EQ(f.dialog->SortOrder(), 1);
    // Frame rate starts ascending at 23.976, then 25, then b10 and c, which have no rate.
    EXPECT_EQ(f.Column(0), (std::vector<QString>{"a.srt", "b9.srt", "b10.srt", "c.srt"}));
    f.dialog->SortBy(SubtitleDlDlg::kFrameRate);
    // Descending puts 25 before 23.976; the rows without a rate stay last.
    EXPECT_EQ(f.Column(0), (std::vector<QString>{"b9.srt", "a.srt", "b10.srt", "c.srt"}));

    f.dialog->SortBy(SubtitleDlDlg::kFileName);  // natural order
    // Natural order puts b9 before b10.
    EXPECT_EQ(f.Column(0), (std::vector<QString>{"a.srt", "b9.srt", "b10.srt", "c.srt"}));
}

TEST(SubtitleDlDlg, DownloadTakesCheckedRowsAndRemovesTheirBoxes)
{
    Fixture f;
    std::vector<SubtitleInfo> results{f.Result(1, "a.srt", 1, 25, 3), f.Result(2, "b.srt", 2, 25, 2),
                                      f.Result(3, "c.srt", 3, 25, 1)};
    f.dialog->OnReport(Msg::kSearchThreadDone, kSubtitleDone, 0, &results);
    QTreeWidget& list = f.dialog->List();
    // Download stays disabled until some row is checked.
    EXPECT_FALSE(f.dialog->DownloadButton().isEnabled());
    EXPECT_FALSE(f.dialog->HeaderChecked());
    list.topLevelItem(0)->setCheckState(0, Qt::Checked);
    list.topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.dialog->DownloadButton().isEnabled());
    // Checked rows go to startDownload in list order, and their boxes are removed, leaving no
    // CheckStateRole data.
    f.dialog->DownloadButton().click();
    ASSERT_EQ(f.downloads.size(), 2u);
    EXPECT_EQ(f.downloads[0].id, 1);
    EXPECT_EQ(f.downloads[1].id, 3);
    EXPECT_FALSE(list.topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(f.dialog->DownloadButton().isEnabled());

    // The Status column of a result's row follows the download messages that carry that result.
    f.dialog->OnReport(Msg::kDownloadStarts, 0, 0, &f.downloads[0]);
    EXPECT_EQ(list.topLevelItem(0)->text(SubtitleDlDlg::kStatus), "Downloading");
    f.dialog->OnReport(Msg::kDownloadDone, 0, 0, &f.downloads[0]);
    EXPECT_EQ(list.topLevelItem(0)->text(SubtitleDlDlg::kStatus), "Downloaded");
    f.dialog->OnReport(Msg::kDownloadFailed, 0, 0, &f.downloads[1]);
    EXPECT_EQ(list.topLevelItem(2)->text(SubtitleDlDlg::kStatus), "Failed");
    // Only row 1 still has a box, unchecked: the header box is clear until it is checked.
    EXPECT_FALSE(f.dialog->HeaderChecked());
    list.topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(f.dialog->HeaderChecked());

    // Enter in the list with a selected row checks and downloads it, without the default button.
    list.topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    list.setCurrentItem(list.topLevelItem(1));
    // Return on the current row hands its result over as the third download.
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(f.downloads.size(), 3u);
    EXPECT_EQ(f.downloads[2].id, 2);
}

// Every header reads whole at the default size, and the window holds every column.
TEST(SubtitleDlDlg, DefaultSizeShowsEveryHeaderWhole)
{
    Fixture f(nullptr);
    QTreeWidget& list = f.dialog->List();
    const QFontMetrics metrics(list.header()->font());
    int sum = 0;
    // Each column must fit its header text plus 16 pixels of margin.
    for (int c = 0; c < SubtitleDlDlg::kColumns; ++c) {
        EXPECT_GE(list.columnWidth(c), metrics.horizontalAdvance(list.headerItem()->text(c)) + 16)
            << list.headerItem()->text(c).toStdString();
        sum += list.columnWidth(c);
    }
    EXPECT_GT(f.dialog->width(), 660);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The full-width check runs only where 90% of the screen can hold every column plus 40 pixels;
    // a 1920-wide screen gives 1728.
    if (screen && screen->availableGeometry().width() * 9 / 10 >= sum + 40) {
        EXPECT_GE(f.dialog->width(), sum) << "the window holds every column";
    }
}

TEST(SubtitleDlDlg, SettingsAreKeptAndBadWidthsGiveTheDefaults)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const QString path = QString::fromStdString(dir + "/profile.ini");
    {
        CProfileStore profile(path);
        // The stored widths have a non-number at index 2, so the dialog uses its defaults, 300 for
        // column 0 and 100 for column 2.
        profile.WriteProfileString("SubtitleDownloadDlg", "SubtitleColWidth", "10,20,x,40,50,60,70,80,90,");
        {
            Fixture f(&profile);
            EXPECT_EQ(f.dialog->List().columnWidth(0), 300);
            EXPECT_EQ(f.dialog->List().columnWidth(2), 100);
            // Sorting by downloads and widening column 0 are written back when reset() destroys
            // the dialog. The stored list splits into ten pieces.
            f.dialog->SortBy(SubtitleDlDlg::kDownloads);
            f.dialog->List().setColumnWidth(0, 123);
            f.dialog.reset();
            const QStringList widths = profile.GetProfileString("SubtitleDownloadDlg", "SubtitleColWidth").split(',');
            ASSERT_EQ(widths.size(), 10);
            EXPECT_EQ(widths[0], "123");
            // kDownloads is stored as sort column 5, with order -1, the descending start.
            EXPECT_EQ(profile.GetProfileInt("SubtitleDownloadDlg", "SubtitleSortCol", 0), 5);
            EXPECT_EQ(profile.GetProfileInt("SubtitleDownloadDlg", "SubtitleSortOrder", 0), -1);
        }
        // Regression: the window had a fixed 660 px width, so most headers read "…ne Rate".
        EXPECT_TRUE(profile.GetProfileString("SubtitleDownloadDlg", "WindowSize").endsWith("x420"));
        // The next construction applies the stored size as it stands and reads back the widths and
        // sort saved above.
        profile.WriteProfileString("SubtitleDownloadDlg", "WindowSize", "900x500");
        Fixture again(&profile);
        EXPECT_EQ(again.dialog->List().columnWidth(0), 123);
        EXPECT_EQ(again.dialog->size(), QSize(900, 500)) << "the size the user left";
        EXPECT_LT(again.dialog->minimumWidth(), 900) << "resizable";
        EXPECT_EQ(again.dialog->SortColumn(), 5);
        EXPECT_EQ(again.dialog->SortOrder(), -1);
    }
    std::filesystem::remove_all(dir);
}

TEST(SubtitleUpDlg, RowsOfUploadingServicesAndTheirResults)
{
    QApplication app(g_argc, g_argv);
    MemorySubtitleSettings settings;
    auto uploads = std::make_shared<NamedProvider>(settings, "Uploads", kFeatureUpload);
    auto other = std::make_shared<NamedProvider>(settings, "SearchOnly", 0);
    auto second = std::make_shared<NamedProvider>(settings, "Second", kFeatureUpload);
    uploads->SetUploadEnabled(true);
    int started = 0, aborted = 0;
    SubtitleUpDlg::Actions actions;
    actions.startUpload = [&] { ++started; };
    actions.abort = [&] { ++aborted; };
    SubtitleUpDlg dialog({uploads, other, second}, actions, nullptr);
    QTreeWidget& list = dialog.List();
    // Only providers whose mask includes kFeatureUpload get a row, in the order given, and each
    // box follows UploadEnabled.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "Uploads");
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "Second");
    EXPECT_EQ(list.topLevelItem(1)->text(1), "Ready");
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);

    list.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list.topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Send writes each row's check state to its provider's upload flag and starts the upload once.
    dialog.SendButton().click();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(uploads->UploadEnabled());
    EXPECT_TRUE(second->UploadEnabled());

    dialog.OnReport(Msg::kUploadStarting, 1, nullptr);
    EXPECT_EQ(dialog.StatusText(), "Uploading subtitle, please wait...");
    dialog.OnReport(Msg::kUploadStarts, 0, second.get());
    EXPECT_EQ(list.topLevelItem(1)->text(1), "Uploading...");
    // Results 1, 2 and 3 each have their own text; 5 and 0 both give the already-exists text.
    const std::pair<int, QString> results[] = {{1, "Subtitle uploaded successfully."},
                                               {2, "Failed"},
                                               {3, "Aborted!"},
                                               {5, "Subtitle already exist in the server"},
                                               {0, "Subtitle already exist in the server"}};
    for (const auto& [result, text] : results) {
        dialog.OnReport(Msg::kUploadResult, static_cast<std::uintptr_t>(result), second.get());
        EXPECT_EQ(list.topLevelItem(1)->text(1), text) << result;
    }
    dialog.AbortButton().click();
    EXPECT_EQ(aborted, 1);
    dialog.OnReport(Msg::kUploadTaskDone, 0, nullptr);
    EXPECT_EQ(dialog.StatusText(), "Upload completed.");
    EXPECT_FALSE(dialog.AbortButton().isEnabled());
    // Reset returns the rows to Ready and enables Abort again.
    dialog.OnReport(Msg::kUploadReset, 0, nullptr);
    EXPECT_EQ(list.topLevelItem(1)->text(1), "Ready");
    EXPECT_TRUE(dialog.AbortButton().isEnabled());
}

TEST(SubtitleDlDlg, HeaderBoxChecksAndClearsEveryRowWithABox)
{
    Fixture f;
    std::vector<SubtitleInfo> results{f.Result(1, "a.srt", 1, 25, 2), f.Result(2, "b.srt", 2, 25, 1)};
    f.dialog->OnReport(Msg::kSearchThreadDone, kSubtitleDone, 0, &results);
    // The failed download removes the box of the second row, so the header box acts on the first
    // row only.
    f.dialog->OnReport(Msg::kDownloadFailed, 0, 0, &results[1]);  // row 2 loses its box
    f.dialog->show();
    QHeaderView* header = f.dialog->List().header();
    // A click at x = 10, halfway down the header, hits the header's check box rather than a sort
    // area.
    const QPoint box(10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(f.dialog->List().topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_FALSE(f.dialog->List().topLevelItem(1)->data(0, Qt::CheckStateRole).isValid()) << "a removed box stays away";
    EXPECT_TRUE(f.dialog->HeaderChecked());
    EXPECT_EQ(f.dialog->SortOrder(), 0) << "the box is no sort click";
    // A second click clears the row again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(f.dialog->List().topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(f.dialog->HeaderChecked());
}
