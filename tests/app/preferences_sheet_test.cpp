// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences sheet on a fake main window: every page loads the settings, stores its
// controls on Apply and pushes the run-time values.
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/settings/app_settings.h"
#include "app/dialogs/preferences/color_button.h"
#include "app/dialogs/preferences/custom_property_sheet.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "app/commands/keyboard_manager.h"
#include "platform/profile_store.h"
#include "platform/startup_ini.h"
#include "app/dialogs/credential_dialog.h"
#include "subtitles/password_protection.h"
#include "subtitles/subtitle_settings.h"
#include "support/test_support.h"

namespace {

// QApplication keeps references to argc and argv, so they live at namespace scope and outlast each
// test's application object. The argv array ends in a null entry.
int g_argc = 1;
char g_name[] = "preferences_sheet_test";
char* g_argv[] = {g_name, nullptr};

class FakeService : public SubtitleProvider {
public:
    FakeService(const SubtitleSettings& settings, std::string name) : SubtitleProvider(settings), m_name(name) {}
    std::string Name() const override { return m_name; }
    std::string HomeUrl() const override { return "https://" + m_name + ".example/"; }
    // Returns a reference, so the empty set is a member that lives as long as the provider.
    const std::set<std::string>& SupportedLanguages() override { return m_none; }
    bool Supports(int) const override { return true; }
    int Search(SubtitleInfo&, const SubtitleResultSink&) override { return kSubtitleFailed; }
    int Download(SubtitleInfo&) override { return kSubtitleFailed; }

private:
    std::string m_name;
    std::set<std::string> m_none;
};

// Stands in for the main window. Each run-time push is recorded as "Name=value" in calls, with
// bools as 0 or 1, so tests check which pushes happened with Called. settings, keyboard and
// m_folder are public so tests can preset and inspect them.
class FakeHost : public IPreferencesHost {
public:
    // The data folder sits under a fresh temp dir. The startup ini that holds OneInstance is read
    // from this folder later.
    FakeHost() : m_folder(QString::fromStdString(pelmora_test::MakeTempDir()) + "/data/Pelmora")
    {
        // Both providers share one memory settings object. Only the first is search-enabled and
        // has a user name, so the Other page's list starts with row 0 checked and row 1 unchecked.
        for (const char* name : {"OpenSubtitles", "podnapisi"})
            m_providers.push_back(std::make_shared<FakeService>(m_subtitleSettings, name));
        m_providers[0]->SetSearchEnabled(true);
        m_providers[0]->SetUserName("someone");
    }

    CAppSettings& Settings() override { return settings; }
    QString DataFolder() const override { return m_folder; }
    QStringList AudioDevices() const override { return {"Speakers", "Headphones"}; }
    CKeyboardManager& Keyboard() override { return keyboard; }
    SubtitleProviderList SubtitleProviders() const override { return m_providers; }
    void SetAutomaticUpdateCheck(bool on) override { Call("UpdateCheck", on); }
    void SetAccurateSeek(bool on) override { Call("AccurateSeek", on); }
    void SetAlwaysOnTop(bool on) override { Call("AlwaysOnTop", on); }
    void SetScaleQuality(int q) override { Call("ScaleQuality", q); }
    void SetAspectMode(int m) override { Call("AspectMode", m); }
    void FrameCommand(int id) override { Call("Command", id); }
    void SetVisualMode(int m) override { Call("VisualMode", m); }
    // Records 1 while no encoding name is set. The tests read "Subtitles=1" as automatic detection
    // and "Subtitles=0" as a chosen encoding.
    void ResendSubtitleSettings() override { Call("Subtitles", settings.FontStyle_EncodingName.isEmpty()); }
    // Records the background colour at push time, so "Theme=..." shows which colour the sheet
    // applied.
    void ApplyTheme() override { Call("Theme", settings.CustomTheme_BkClr); }
    void EnableOSD(bool on) override { Call("OSD", on); }
    void SetGlobalHotKeys(bool on) override { Call("HotKeys", on); }
    void SetMessengerMood(bool on) override { Call("Mood", on); }
    void SubtitleSettingsChanged() override { Call("SubtitleSettings", 0); }
    void RepaintLogo() override { Call("Logo", settings.UseCustomLogo); }

    // Matches a whole "Name=value" entry exactly; a name alone never matches.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    CAppSettings settings;
    CKeyboardManager keyboard;
    std::vector<std::string> calls;
    QString m_folder;

private:
    // Colours are written in decimal. For example, ApplyTheme with 0x102030 records
    // "Theme=1056816".
    void Call(const std::string& name, int value) { calls.push_back(name + "=" + std::to_string(value)); }

    MemorySubtitleSettings m_subtitleSettings;
    SubtitleProviderList m_providers;
};

// Sets a control the way a user would leave it.
void Set(QWidget* control, const QVariant& value)
{
    // In a void helper, ASSERT only returns from Set and the calling test goes on. The FAIL below
    // likewise records a failure and returns.
    ASSERT_NE(control, nullptr);
    if (auto* check = qobject_cast<QCheckBox*>(control))
        check->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A QString selects an entry by its visible text; findText gives -1 when there is no
        // match, which clears the selection. Any other value is used as an index.
        if (value.typeId() == QMetaType::QString)
            combo->setCurrentIndex(combo->findText(value.toString()));
        else
            combo->setCurrentIndex(value.toInt());
        // Editable combos also get the string typed in, so a value missing from the list, such as
        // "pulseaudio" or "software", still ends up as the edit text.
        if (combo->isEditable() && value.typeId() == QMetaType::QString) combo->setEditText(value.toString());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value.toString());
    else if (auto* color = qobject_cast<CColorButton*>(control))
        color->SetColor(value.toInt());
    else
        FAIL() << "no way to set " << control->metaObject()->className();
}

// One control change: its id, the value a user would leave in it, and a check on the settings
// after Apply.
struct Change {
    int id;
    QVariant value;
    std::function<bool(const CAppSettings&)> holds;
};

// Opens the sheet on `page`, applies `changes` and checks every key.
void ApplyAndCheck(FakeHost& host, int page, const std::vector<Change>& changes)
{
    // A fresh sheet loads the current settings. Apply must start disabled, and any change must
    // enable it.
    CCustomPropertySheet sheet(host, page);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    for (const Change& change : changes) Set(sheet.Page(page)->Control(change.id), change.value);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled()) << "a change enables Apply";
    // Clicking Apply stores the page's controls. Only after that are the checks run against
    // host.settings.
    sheet.ApplyButton()->click();
    for (const Change& change : changes)
        EXPECT_TRUE(change.holds(host.settings)) << "page " << page << " control " << change.id;
}

// Turns an expression over the settings `s` into a check. maybe_unused covers checks such as
// HOLDS(true) that never read s.
#define HOLDS(expr) []([[maybe_unused]] const CAppSettings& s) { return expr; }

// Regression: decoder internals and stream numbers sat between the everyday settings.
TEST(PreferencesSheet, DecoderInternalsSitInTheAdvancedGroupAtTheBottom)
{
    // Each test builds its own QApplication, because only one may exist at a time. It is destroyed
    // when the test ends.
    QApplication app(g_argc, g_argv);
    FakeHost host;
    CCustomPropertySheet sheet(host, CCustomPropertySheet::kGeneral);
    // For each page, these control ids must sit inside the widget named "Advanced". That group
    // must also fill the last spanning row of the page's form layout.
    const std::vector<std::pair<int, std::vector<int>>> pages{
        {CCustomPropertySheet::kGeneral, {1151, 1152, 1154, 1156}},
        {CCustomPropertySheet::kVideo, {1062}},
        {CCustomPropertySheet::kAudio, {1062}},
        {CCustomPropertySheet::kSubtitle, {1119}}};
    for (const auto& [page, ids] : pages) {
        QWidget* advanced = sheet.Page(page)->findChild<QWidget*>("Advanced");
        ASSERT_NE(advanced, nullptr) << page;
        for (int id : ids) EXPECT_EQ(sheet.Page(page)->Control(id)->parentWidget(), advanced) << page << " " << id;
        auto* form = qobject_cast<QFormLayout*>(sheet.Page(page)->layout());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->itemAt(form->rowCount() - 1, QFormLayout::SpanningRole)->widget(), advanced) << page;
    }
    // Thumbnail preview (1158) is an everyday setting on the General page and stays outside the
    // Advanced group.
    EXPECT_NE(sheet.Page(CCustomPropertySheet::kGeneral)->Control(1158)->parentWidget()->objectName(), "Advanced");
}

TEST(PreferencesSheet, CommandsOpenTheirPages)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // commands and captions are parallel arrays indexed by page number 0 to 8. PageOfCommand must
    // map each menu command to its page, and 32810 to -1 (no page).
    const int commands[] = {32808, 32809, 32813, 33017, 32829, 32806, 32924, 32990, 32822};
    const char* captions[] = {"General",   "Video",      "Audio",   "Subtitle", "Font",
                              "Shortcuts", "Appearance", "YouTube", "Other"};
    for (int page = 0; page < 9; ++page) {
        EXPECT_EQ(CCustomPropertySheet::PageOfCommand(commands[page]), page);
        CCustomPropertySheet sheet(host, CCustomPropertySheet::PageOfCommand(commands[page]));
        EXPECT_EQ(sheet.ActivePage(), page);
        EXPECT_EQ(sheet.Page(page)->Caption(), captions[page]);
        EXPECT_EQ(sheet.windowTitle(), "Preferences");
    }
    EXPECT_EQ(CCustomPropertySheet::PageOfCommand(32810), -1);
}

TEST(PreferencesSheet, GeneralPageStoresKeysAndOneInstanceAtOnce)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // 1022 is checked with HOLDS(true) because its value goes to the startup ini rather than
    // CAppSettings; see the OneInstance check below. 1154 uses INT_MAX to show the largest int
    // survives the round trip. Turning detailed seeking (1118) off is expected to push
    // AccurateSeek=0.
    ApplyAndCheck(host, CCustomPropertySheet::kGeneral,
                  {{1019, true, HOLDS(s.PlayBack == 1)},
                   {1021, false, HOLDS(s.PlayNextMedia == 0)},
                   {1022, true, HOLDS(true)},
                   {1029, true, HOLDS(s.ContinuePlayback == 1)},
                   {1113, true, HOLDS(s.RememberLastSelTracks == 1)},
                   {1069, false, HOLDS(s.ToastNotifications == 0)},
                   {1108, true, HOLDS(s.SearchForNetworkMetadata == 1)},
                   {1118, false, HOLDS(s.EnableDetailedSeeking == 0)},
                   {1135, true, HOLDS(s.EnablePlayPauseOnScreen == 1)},
                   {1151, true, HOLDS(s.AllowNonSpecOptimizations == 1)},
                   {1152, true, HOLDS(s.CodecGeneratePTS == 1)},
                   {1153, false, HOLDS(s.FindStreamInfo == 0)},
                   {1158, false, HOLDS(s.ThumbnailPreview == 0)},
                   {1154, 2147483647, HOLDS(s.StreamLowresVal == 2147483647)},
                   {1062, 30, HOLDS(s.SeekIncrVal == 30)},
                   {1155, 2, HOLDS(s.DropFrames == 2)},
                   {1156, 1, HOLDS(s.DecoderReorderPTS == 1)},
                   {1157, 2, HOLDS(s.InfiniteBuffer == 2)}});
    // Reading with default 0 and getting 1 proves the sheet wrote OneInstance into the ini in the
    // data folder.
    EXPECT_EQ(CStartupIni(host.m_folder).GetPrivateProfileInt("OneInstance", 0), 1);
    EXPECT_TRUE(host.Called("AccurateSeek=0"));
    // Opened again, the sheet shows what was stored.
    CCustomPropertySheet again(host, 0);
    // Regression: an update setting was offered with no update service behind it.
    EXPECT_EQ(again.Page(0)->Control(1045), nullptr);
    // The reopened sheet shows the ini value in 1022 and the stored seek step in 1062.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(again.Page(0)->Control(1022))->isChecked());
    EXPECT_EQ(qobject_cast<QSpinBox*>(again.Page(0)->Control(1062))->value(), 30);
}

TEST(PreferencesSheet, GeneralPageWithoutDataFolderKeepsTheSheetOpenAndStoresNothing)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // With no data folder, ApplyChanges returns false. PlayBack keeps its default 0 and nothing is
    // pushed to the host.
    host.m_folder.clear();
    CCustomPropertySheet sheet(host, 0);
    Set(sheet.Page(0)->Control(1019), true);
    EXPECT_FALSE(sheet.ApplyChanges());
    EXPECT_EQ(host.settings.PlayBack, 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST(PreferencesSheet, VideoAndAudioPagesStoreAndPush)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // The pushes checked below follow from 1029 (always on top), 1129 (scale quality 2) and 1130
    // (aspect 4).
    ApplyAndCheck(host, CCustomPropertySheet::kVideo,
                  {{1022, false, HOLDS(s.EnableVideo == 0)},
                   {1108, true, HOLDS(s.DisableGraphicalDisplay == 1)},
                   {1029, true, HOLDS(s.VideoAlwaysOnTop == 1)},
                   {1121, false, HOLDS(s.AutoScreenRotation == 0)},
                   {1160, false, HOLDS(s.EnableVideoRenderBatching == 0)},
                   {1161, false, HOLDS(s.RenderVSync == 0)},
                   {1117, 4, HOLDS(s.HwAccelMode == 4)},
                   {1137, QString("software"), HOLDS(s.VideoDriverName == "software")},
                   {1062, 2, HOLDS(s.WantedVideoIndex == 2)},
                   {1129, 2, HOLDS(s.ScaleQuality == 2)},
                   {1130, 4, HOLDS(s.AspectRatio == 4)},
                   {1162, true, HOLDS(s.EnableHwAccelThumnailMaker == 1)},
                   {1056, QString("/tmp/shots"), HOLDS(s.SnapShotFilePath == "/tmp/shots")},
                   {1057, 2, HOLDS(s.SnapShotFileExtension == 2)},
                   {1119, QString("x-"), HOLDS(s.SnapShotPrefix == "x-")},
                   {1113, true, HOLDS(s.SnapShotSequentialNumber == 1)}});
    EXPECT_TRUE(host.Called("AlwaysOnTop=1"));
    EXPECT_TRUE(host.Called("ScaleQuality=2"));
    EXPECT_TRUE(host.Called("AspectMode=4"));

    // The audio device (1057) has no settings key, hence HOLDS(true). It is checked through menu
    // command 3001 instead. Index 0 of 1117 stores AudioShowMode -1, and the host gets
    // VisualMode=-1.
    ApplyAndCheck(host, CCustomPropertySheet::kAudio,
                  {{1022, false, HOLDS(s.EnableAudio == 0)},
                   {1062, 1, HOLDS(s.WantedAudioIndex == 1)},
                   {1057, 1, HOLDS(true)},
                   {1136, QString("pulseaudio"), HOLDS(s.AudioDriverName == "pulseaudio")},
                   {1117, 0, HOLDS(s.AudioShowMode == -1)},
                   {1119, QString("fre"), HOLDS(s.PreferredAudioLang == "fre")},
                   {1029, true, HOLDS(s.AudioFloatSupport == 1)}});
    EXPECT_TRUE(host.Called("Command=3001")) << "the device goes through its menu command";
    EXPECT_TRUE(host.Called("VisualMode=-1"));
}

TEST(PreferencesSheet, WindowsDriverNamesShowTheirLinuxMeaningAndSurviveAnUntouchedApply)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;  // defaults: "direct3d" and "wasapi"
    CCustomPropertySheet sheet(host, CCustomPropertySheet::kVideo);
    // The stored "direct3d" is shown as the "opengl" entry.
    EXPECT_EQ(qobject_cast<QComboBox*>(sheet.Page(1)->Control(1137))->currentText(), "opengl");
    sheet.SetActivePage(CCustomPropertySheet::kAudio);
    // "wasapi" matches no audio entry, so nothing is selected. Applying without touching the
    // control still keeps the stored name.
    EXPECT_EQ(qobject_cast<QComboBox*>(sheet.Page(2)->Control(1136))->currentIndex(), -1);
    ASSERT_TRUE(sheet.ApplyChanges());
    EXPECT_EQ(host.settings.AudioDriverName, "wasapi");
}

TEST(PreferencesSheet, SubtitleAndFontPagesStoreAndResendTheSubtitleSettings)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // Setting 1114 to -1 stores 2, so an out-of-range value is not stored as typed. 1139 with
    // INT_MIN and 1062 with -32768 show that the low extremes survive.
    ApplyAndCheck(host, CCustomPropertySheet::kSubtitle,
                  {{1108, false, HOLDS(s.EnableSubtitles == 0)},
                   {1022, false, HOLDS(s.PreferExternalSubtitles == 0)},
                   {1119, 3, HOLDS(s.WantedSubtitleIndex == 3)},
                   {1134, QString("eng"), HOLDS(s.PreferredSubLang == "eng")},
                   {1139, -2147483647 - 1, HOLDS(s.SubtitleDelayStep == -2147483647 - 1)},
                   {1062, -32768, HOLDS(s.FontStyle_SubPos == -32768)},
                   {1114, -1, HOLDS(s.SubtitleSearchLevel == 2)},
                   {1115, QString("srt"), HOLDS(s.SubtitleSearchFilter == "srt")},
                   {1116, QString("./Subs"), HOLDS(s.SubtitleSearchPaths == "./Subs")}});
    // The default encoding name is empty, so the resend reports automatic detection.
    EXPECT_TRUE(host.Called("Subtitles=1"));

    // Clearing the calls makes the later "Subtitles=1" check see only the third Apply, not the
    // subtitle page's push.
    host.calls.clear();
    // An empty font name stores "Arial", and a size of -1 stores 2. Choosing "WINDOWS-1251" must
    // set both the name and the encoding number 5.
    ApplyAndCheck(host, CCustomPropertySheet::kFont,
                  {{1030, QString(""), HOLDS(s.FontStyle_FontName == "Arial")},
                   {1031, -1, HOLDS(s.FontStyle_FontSize == 2)},
                   {1032, 0, HOLDS(s.FontStyle_OutlineThickness == 0)},
                   {1033, 0x0000FF, HOLDS(s.FontStyle_TextColor == 0x0000FF)},
                   {1034, 0x00FF00, HOLDS(s.FontStyle_OutlineColor == 0x00FF00)},
                   {1036, QString("WINDOWS-1251"),
                    HOLDS(s.FontStyle_EncodingName == "WINDOWS-1251" && s.FontStyle_Encoding == 5)},
                   {1057, 3, HOLDS(s.FontStyle_Justify == 3)},
                   {1029, false, HOLDS(s.FontStyle_Bold == 0)},
                   {1022, true, HOLDS(s.FontStyle_Italic == 1)},
                   {1035, true, HOLDS(s.FontStyle_Shadow == 1)}});
    EXPECT_TRUE(host.Called("Subtitles=0")) << "a chosen encoding switches detection off";

    // Index 0 is "Automatic". It clears the encoding name and sets the number to 0.
    ApplyAndCheck(host, CCustomPropertySheet::kFont,
                  {{1036, 0, HOLDS(s.FontStyle_EncodingName.isEmpty() && s.FontStyle_Encoding == 0)}});
    EXPECT_TRUE(host.Called("Subtitles=1")) << "\"Automatic\" switches it on";
}

TEST(PreferencesSheet, AppearanceYouTubeAndOtherPagesStore)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // Each of the 19 theme colour controls gets its own value. The values start at 0x102030 and
    // step by 0x010101 (0x112131, 0x122232, and so on), so a colour stored under the wrong key
    // fails.
    std::vector<Change> colours;
    const std::pair<int, int CAppSettings::*> keys[] = {{1078, &CAppSettings::CustomTheme_BkClr},
                                                        {1077, &CAppSettings::CustomTheme_TextClr},
                                                        {1079, &CAppSettings::CustomTheme_DisabledTextClr},
                                                        {1080, &CAppSettings::CustomTheme_AutoHideBtnTextClr},
                                                        {1081, &CAppSettings::CustomTheme_AutoHideBtnBkClr},
                                                        {1082, &CAppSettings::CustomTheme_CaptionBkClr},
                                                        {1084, &CAppSettings::CustomTheme_CaptionTextClr},
                                                        {1085, &CAppSettings::CustomTheme_HightlightTextClr},
                                                        {1086, &CAppSettings::CustomTheme_GradientStartClr},
                                                        {1087, &CAppSettings::CustomTheme_GradientFinishClr},
                                                        {1088, &CAppSettings::CustomTheme_HightlightMenuItemClr},
                                                        {1100, &CAppSettings::CustomTheme_StatusBarBkClr},
                                                        {1101, &CAppSettings::CustomTheme_StatusBarTextClr},
                                                        {1103, &CAppSettings::CustomTheme_SliderChannelClr},
                                                        {1104, &CAppSettings::CustomTheme_SliderChannelProgressClr},
                                                        {1105, &CAppSettings::CustomTheme_SliderThumbLineClr},
                                                        {1106, &CAppSettings::CustomTheme_SliderThumbFillClr},
                                                        {1107, &CAppSettings::CustomTheme_TooltipBkClr},
                                                        {1108, &CAppSettings::CustomTheme_TooltipTextClr}};
    int value = 0x102030;
    for (const auto& [id, key] : keys) {
        // The lambda copies key and value, so each check keeps its own pair after the loop moves
        // on.
        colours.push_back({id, value, [key = key, value](const CAppSettings& s) { return s.*key == value; }});
        value += 0x010101;
    }
    ApplyAndCheck(host, CCustomPropertySheet::kAppearance, colours);
    // 1078 is the background and got the first value, so the theme push carries 0x102030.
    EXPECT_TRUE(host.Called("Theme=" + std::to_string(0x102030)));

    ApplyAndCheck(host, CCustomPropertySheet::kYouTube,
                  {{1057, QString("1080"), HOLDS(s.YouTubeVideoResolution == "1080")},
                   {1117, QString("320"), HOLDS(s.YouTubeAudioQuality == "320")},
                   {1029, false, HOLDS(s.YouTubeHighestResolution == 0)},
                   {1022, true, HOLDS(s.YouTubeOnlyAudio == 1)}});

    ApplyAndCheck(host, CCustomPropertySheet::kOther,
                  {{1122, false, HOLDS(s.OSDWindow == 0)},
                   {1057, QString("DejaVu Sans"), HOLDS(s.OSDWindowFont == "DejaVu Sans")},
                   {1117, 4, HOLDS(s.OSDWindowFontSize == 4)},
                   {1022, true, HOLDS(s.OSDWindowFontBold == 1)},
                   {1029, true, HOLDS(s.AutoSearchandDownloadSubs == 1)},
                   {1108, true, HOLDS(s.PreferHearingImpairedSubs == 1)},
                   {1062, QString("sample"), HOLDS(s.IgnoreWordsSubs == "sample")},
                   {1119, QString("eng,fre"), HOLDS(s.LanguagePreferenceSubs == "eng,fre")},
                   {1116, QString("Downloaded"), HOLDS(s.SubsSaveFolderName == "Downloaded")},
                   {1138, QString("txt"), HOLDS(s.ExcludeExtList == "txt")}});
    EXPECT_TRUE(host.Called("OSD=0"));
    // The host expects SetMessengerMood(false) from this Apply, though no messenger control is set
    // above.
    EXPECT_TRUE(host.Called("Mood=0"));
    // Regression: a messenger option without meaning on this system was offered.
    CCustomPropertySheet other(host, CCustomPropertySheet::kOther);
    EXPECT_EQ(other.Page(CCustomPropertySheet::kOther)->Control(1120), nullptr);
}

TEST(PreferencesSheet, ServiceChecksAndResetReachTheStoredList)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    CCustomPropertySheet sheet(host, CCustomPropertySheet::kOther);
    // Page returns a plain widget, so this static_cast relies on the Other page being a
    // CPropertyPageOther.
    auto* page = static_cast<CPropertyPageOther*>(sheet.Page(CCustomPropertySheet::kOther));
    auto* list = qobject_cast<QTreeWidget*>(page->Control(1064));
    // Rows follow the host's provider order, and each check box shows whether search is enabled.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    ASSERT_TRUE(sheet.ApplyChanges());
    // The list is stored as one string with a <|...|> block per provider. The flag after the user
    // name and the empty field follows the check box: 0 for the now-unchecked OpenSubtitles, 1 for
    // podnapisi.
    EXPECT_EQ(host.settings.SubsSubtitleProviders.toStdString(), "<|OpenSubtitles|someone||0|0|><|podnapisi|||1|0|>");
    EXPECT_TRUE(host.Called("SubtitleSettings=0"));

    // Reset clears row 0's user name and stores the list at once, without Apply.
    page->RunProviderAction(0, CPropertyPageOther::kReset);
    EXPECT_EQ(host.settings.SubsSubtitleProviders.toStdString(), "<|OpenSubtitles|||0|0|><|podnapisi|||1|0|>");
    // Copy URL puts the provider's HomeUrl on the clipboard.
    page->RunProviderAction(1, CPropertyPageOther::kCopyUrl);
    EXPECT_EQ(QApplication::clipboard()->text(), "https://podnapisi.example/");
}

// Fills the next credential dialog and presses OK, or cancels it.
void AnswerCredentials(const QString& user, const QString& password, bool accept)
{
    // A zero timer fires once the modal dialog's own event loop runs, so it answers the dialog
    // opened by the next call. The arguments are captured by value because this function returns
    // first.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<CCredentialDialog*>(QApplication::activeModalWidget());
        // ASSERT inside the lambda only leaves the lambda.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Enter website credentials");
        dialog->findChild<QLineEdit*>("UserName")->setText(user);
        dialog->findChild<QLineEdit*>("Password")->setText(password);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("Password")->echoMode(), QLineEdit::Password);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST(PreferencesSheet, ProviderSetupStoresTheCredentialsEncryptedAndACancelChangesNothing)
{
    QApplication app(g_argc, g_argv);
    const std::string keys = pelmora_test::MakeTempDir();
    // A fixed machine id and a key file in a temp dir make the password key come from files the
    // test controls.
    std::ofstream(keys + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
    SetPasswordKeyFiles(keys + "/machine-id", keys + "/key");
    FakeHost host;
    CCustomPropertySheet sheet(host, CCustomPropertySheet::kOther);
    auto* page = static_cast<CPropertyPageOther*>(sheet.Page(CCustomPropertySheet::kOther));

    // The password holds "|", "<" and ">", which clash with the list's separators. It must still
    // round-trip and must never appear in the stored string.
    AnswerCredentials("alice", "s3cret|<x>", true);
    page->RunProviderAction(1, CPropertyPageOther::kSetup);
    const SubtitleProviderList providers = host.SubtitleProviders();
    EXPECT_EQ(providers[1]->UserName(), "alice");
    EXPECT_EQ(providers[1]->GetPassword(true), "s3cret|<x>");
    const QString stored = host.settings.SubsSubtitleProviders;
    EXPECT_TRUE(stored.contains("|podnapisi|alice|")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("s3cret")) << "never stored in the clear";

    // Cancelling the dialog must leave both the user name and the stored list as they were.
    AnswerCredentials("bob", "other", false);
    page->RunProviderAction(1, CPropertyPageOther::kSetup);
    EXPECT_EQ(providers[1]->UserName(), "alice");
    EXPECT_EQ(host.settings.SubsSubtitleProviders, stored);
}

TEST(PreferencesSheet, CancelKeepsEverythingButTheLogoKeys)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    {
        CCustomPropertySheet sheet(host, CCustomPropertySheet::kAppearance);
        QWidget* page = sheet.Page(CCustomPropertySheet::kAppearance);
        // Controls are found by the object name "c" plus their id. 0x0000FF is 255, which the
        // final check uses for "Theme=255".
        Set(page->findChild<QWidget*>("c1078"), 0x0000FF);
        Set(page->findChild<QCheckBox*>("c1022"), true);
        // The logo check box acts at once, which is why the logo keys survive Cancel. The colour
        // keeps its default 0x696969, and PlayBack stays 0.
        EXPECT_TRUE(host.Called("Logo=1")) << "the idle picture changes at once";
        Set(page->findChild<QLineEdit*>("c1056"), "/tmp/logo.png");
        sheet.SetActivePage(CCustomPropertySheet::kGeneral);
        Set(sheet.Page(0)->Control(1019), true);
        sheet.findChild<QPushButton*>("Cancel")->click();
    }
    EXPECT_EQ(host.settings.UseCustomLogo, 1);
    EXPECT_EQ(host.settings.CustomLogoPath, "/tmp/logo.png");
    EXPECT_EQ(host.settings.CustomTheme_BkClr, 0x696969);
    EXPECT_EQ(host.settings.PlayBack, 0);
    EXPECT_FALSE(host.Called("Theme=255"));
}

QTreeWidgetItem* RowOf(QTreeWidget& list, const QString& name)
{
    // Matches the exact command text in column 0 and gives null when no row has it.
    const auto found = list.findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Answers the next message box with `button`.
void AnswerNextBox(QMessageBox::StandardButton button)
{
    // If no message box is modal when the timer fires, nothing is clicked. The button is pressed
    // from inside the box's own event loop.
    QTimer::singleShot(0, [button] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->text(), "Do you really want to reset the keyboard assignments?");
            box->button(button)->click();
        }
    });
}

// Regression: the rows said "10 seconds" whatever the step, and the key field waited for a second key.
TEST(PreferencesSheet, ShortcutTextsFollowTheSeekStepAndOneKeyEndsTheCapture)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    // The seek step is set before the sheet is built, so the row texts are made from 5.
    host.settings.SeekIncrVal = 5;
    CCustomPropertySheet sheet(host, CCustomPropertySheet::kShortcuts);
    // The sheet is shown and activated so that focus and the key click reach the edit.
    sheet.show();
    auto* page = static_cast<CPropertyPageShortcuts*>(sheet.Page(CCustomPropertySheet::kShortcuts));
    auto* list = qobject_cast<QTreeWidget*>(page->Control(1057));
    auto* key = qobject_cast<QKeySequenceEdit*>(page->Control(1062));
    ASSERT_TRUE(list && key);
    EXPECT_NE(RowOf(*list, "Seek forward 5 seconds"), nullptr);
    EXPECT_NE(RowOf(*list, "Seek backward 5 seconds"), nullptr);
    EXPECT_EQ(RowOf(*list, "Seek forward 10 seconds"), nullptr);
    sheet.activateWindow();
    key->setFocus();
    QTest::keyClick(key, Qt::Key_Z);
    EXPECT_EQ(key->keySequence(), QKeySequence("Z"));
    EXPECT_FALSE(key->hasFocus()) << "the capture ends with the first key";
}

TEST(PreferencesSheet, ShortcutsAssignSwapsRemoveAndResetAndSurviveARestart)
{
    QApplication app(g_argc, g_argv);
    FakeHost host;
    const QString profilePath = QString::fromStdString(pelmora_test::MakeTempDir()) + "/Pelmora.conf";
    CProfileStore profile(profilePath);
    host.keyboard.SetProfile(&profile);
    std::vector<std::pair<int, QString>> changes;
    // Records every KeyChanged signal. A swap must emit exactly two.
    QObject::connect(&host.keyboard, &CKeyboardManager::KeyChanged,
                     [&](int command, const QKeySequence& key) { changes.emplace_back(command, key.toString()); });

    CCustomPropertySheet sheet(host, CCustomPropertySheet::kShortcuts);
    auto* page = static_cast<CPropertyPageShortcuts*>(sheet.Page(CCustomPropertySheet::kShortcuts));
    auto* list = qobject_cast<QTreeWidget*>(page->Control(1057));
    auto* key = qobject_cast<QKeySequenceEdit*>(page->Control(1062));
    ASSERT_TRUE(list && key);
    // The table must list 46 commands.
    EXPECT_EQ(list->topLevelItemCount(), 46);
    EXPECT_EQ(list->headerItem()->text(0), "Command");
    EXPECT_EQ(list->headerItem()->text(1), "Current Key");
    ASSERT_NE(RowOf(*list, "Stop"), nullptr);
    EXPECT_EQ(RowOf(*list, "Stop")->text(1), "S");

    // Ctrl+F belongs to the font page: giving it to "Stop" swaps the two keys.
    list->setCurrentItem(RowOf(*list, "Stop"));
    // Ctrl+F is the default of the font command (32829). Assigning it to Stop (32865) with 1066
    // gives Stop Ctrl+F and moves Stop's "S" to the font command.
    key->setKeySequence(QKeySequence("Ctrl+F"));
    qobject_cast<QPushButton*>(page->Control(1066))->click();
    EXPECT_EQ(host.keyboard.Key(32865), QKeySequence("Ctrl+F"));
    EXPECT_EQ(host.keyboard.Key(32829), QKeySequence("S"));
    EXPECT_EQ(RowOf(*list, "Stop")->text(1), "Ctrl+F");
    EXPECT_EQ(RowOf(*list, "Open font settings window")->text(1), "S");
    EXPECT_TRUE(key->keySequence().isEmpty()) << "the key field is cleared";
    EXPECT_EQ(changes.size(), 2u);

    // Remove leaves the command without a key.
    list->setCurrentItem(RowOf(*list, "Toggle Mute"));
    // 1065 removes the selected row's key.
    qobject_cast<QPushButton*>(page->Control(1065))->click();
    EXPECT_TRUE(host.keyboard.Key(32864).isEmpty());
    EXPECT_EQ(RowOf(*list, "Toggle Mute")->text(1), "");

    // A restart: a new manager reads the same profile.
    ASSERT_TRUE(profile.Save());
    {
        CProfileStore reread(profilePath);
        CKeyboardManager restarted;
        restarted.Load(reread);
        EXPECT_EQ(restarted.Key(32865), QKeySequence("Ctrl+F"));
        EXPECT_EQ(restarted.Key(32829), QKeySequence("S"));
        EXPECT_TRUE(restarted.Key(32864).isEmpty());
        EXPECT_EQ(restarted.Key(32860), QKeySequence("Space")) << "untouched commands keep their defaults";
    }

    // Resetting one row takes its default key back from the command holding it now.
    list->setCurrentItem(RowOf(*list, "Open font settings window"));
    // Ctrl+F moves back to the font command and is taken off Stop, so one key never sits on two
    // commands.
    page->ResetRowToDefault();
    EXPECT_EQ(host.keyboard.Key(32829), QKeySequence("Ctrl+F"));
    EXPECT_EQ(host.keyboard.CommandOfKey(QKeySequence("Ctrl+F")), 32829);
    EXPECT_NE(host.keyboard.Key(32865), QKeySequence("Ctrl+F")) << "no key on two commands";

    // Reset All asks first; "No" changes nothing, "Yes" restores the table.
    AnswerNextBox(QMessageBox::No);
    qobject_cast<QPushButton*>(page->Control(1015))->click();
    EXPECT_TRUE(host.keyboard.Key(32864).isEmpty());
    AnswerNextBox(QMessageBox::Yes);
    qobject_cast<QPushButton*>(page->Control(1015))->click();
    // After Reset All, mute is "M" again and Stop is "S" again.
    EXPECT_EQ(host.keyboard.Key(32864), QKeySequence("M"));
    EXPECT_EQ(host.keyboard.Key(32865), QKeySequence("S"));
    EXPECT_EQ(RowOf(*list, "Stop")->text(1), "S");
    // After a full reset the profile holds no entry for the command, so defaults are not stored.
    EXPECT_FALSE(profile.HasEntry(CKeyboardManager::kSection, "32864"));

    // The shortcuts page also carries the mouse wheel action and global hotkeys. Turning hotkeys
    // off pushes HotKeys=0.
    ApplyAndCheck(host, CCustomPropertySheet::kShortcuts,
                  {{1110, 2, HOLDS(s.MouseWheelAction == 2)}, {1022, false, HOLDS(s.GlobalHotKeys == 0)}});
    EXPECT_TRUE(host.Called("HotKeys=0"));
}

TEST(KeyboardManager, ProfileEntriesThatNameNoCommandOrNoKeyAreSkipped)
{
    const QString path = QString::fromStdString(pelmora_test::MakeTempDir()) + "/Pelmora.conf";
    CProfileStore profile(path);
    // 99999 names no command and "Ctrl+Nonsense+Q" is not a key, so both entries are ignored. Stop
    // keeps "S", and Ctrl+K maps to command 0.
    profile.WriteProfileString(CKeyboardManager::kSection, "99999", "Ctrl+K");
    profile.WriteProfileString(CKeyboardManager::kSection, "32865", "Ctrl+Nonsense+Q");
    profile.WriteProfileString(CKeyboardManager::kSection, "32866", "Space");  // step frame takes play/pause's key
    CKeyboardManager keyboard;
    keyboard.Load(profile);
    EXPECT_EQ(keyboard.Key(32865), QKeySequence("S"));
    EXPECT_EQ(keyboard.Key(32866), QKeySequence("Space"));
    // Giving Space to 32866 takes it away from play/pause (32860), which is then left with no key.
    EXPECT_TRUE(keyboard.Key(32860).isEmpty()) << "the key moved; it is not on two commands";
    EXPECT_EQ(keyboard.CommandOfKey(QKeySequence("Ctrl+K")), 0);
}

}  // namespace
