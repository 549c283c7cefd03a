// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/settings/app_settings.h"
#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_table.h"
#include "app/commands/command_target.h"
#include "app/commands/command_update.h"
#include "app/settings/mru_file_and_url_list.h"
#include "platform/language.h"
#include "platform/string_table.h"

using namespace CommandId;

namespace {

// Delay of the single-shot idle timer: every event that asks for a refresh within the same 250 ms
// window is served by one RefreshAll at the window's end.
constexpr int kIdleUpdateMs = 250;

// Looks up the translation under the "Pelmora" context, the same context that the T marks below
// record, so texts marked with T at build time are found here at run time.
QString Tr(const char* text)
{
    return QCoreApplication::translate("Pelmora", text);
}

// Converts microseconds to whole seconds, with zero or negative times shown as 00:00:00. For
// example, 3725000000 µs is 3725 s, shown as 01:02:05. Hours do not wrap, so 100 hours prints as
// 100:00:00.
QString TimeText(std::int64_t us)
{
    const long long s = us > 0 ? us / 1000000 : 0;
    return QString::asprintf("%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                             static_cast<int>(s % 60));
}

QString LanguageName(int langId)
{
    const QString iso = Language::IsoName(static_cast<Language::LangId>(langId));
    const QString name = iso.isEmpty() ? QString() : QLocale(iso).nativeLanguageName();
    return name.isEmpty() ? QString::asprintf("%u - ???", static_cast<unsigned>(langId)) : name;
}

}  // namespace

// The window is the QObject parent, so the window deletes this object. The actions are created
// first because both the context menu and the menu bar look actions up by id, and Add skips ids
// that have no action yet.
CMainMenu::CMainMenu(QWidget& window, ICommandTarget& target, CCommandHandlers& handlers, CCommandUpdate& update)
    : QObject(&window), m_window(window), m_target(target), m_handlers(handlers), m_update(update)
{
    CreateActions();
    m_context = new QMenu(&m_window);
    m_context->setObjectName(QStringLiteral("ContextMenu457"));
    FillContextMenu();
    // Single-shot, so a period ends in one refresh and the timer stays idle until the next event.
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleUpdateMs);
    connect(&m_idle, &QTimer::timeout, this, &CMainMenu::RefreshAll);
    // Installed on the application, so the filter sees events addressed to every object, not only
    // the main window.
    QCoreApplication::instance()->installEventFilter(this);
}

// The items follow what happened: input, window messages (the engine's among them) and window
// changes bring them up to date within one idle period. With nothing happening (paused, idle logo)
// nothing wakes the process.
bool CMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only schedules a refresh and then hands the event on unchanged through the base
    // class, so no event is swallowed.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            ScheduleRefresh();
            break;
        default:
            // Event types in the user range also count, which covers custom events posted to the
            // window.
            if (event->type() >= QEvent::User && event->type() <= QEvent::MaxUser) ScheduleRefresh();
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CMainMenu::ScheduleRefresh()
{
    // An active timer is left running rather than restarted. A steady stream of events therefore
    // cannot keep postponing the refresh: the first event fixes the deadline and later ones fold
    // into it.
    if (!m_idle.isActive()) m_idle.start();
}

CMainMenu::~CMainMenu() = default;

// Each action belongs to this object and is shared by the menu bar and the context menu. Actions
// with the same group number share one QActionGroup, created the first time that number is seen; a
// Qt group is exclusive by default.
void CMainMenu::CreateActions()
{
    for (const CommandInfo& info : CommandTable()) {
        if (info.id == kLanguage) continue;  // the title of a popup
        auto* action = new QAction(CommandMenuText(info), this);
        action->setData(info.id);
        // Only table entries that have a default key get a shortcut.
        if (info.key.key() != Qt::Key_unknown) action->setShortcut(QKeySequence(info.key));
        action->setCheckable(info.check != CommandCheck::None);
        if (info.group != kGroupNone) {
            QActionGroup*& group = m_groups[info.group];
            if (!group) group = new QActionGroup(this);
            group->addAction(action);
        }
        const int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { Trigger(id); });
        // Adding the action to the window makes its shortcut fire even when no menu containing it
        // is shown.
        m_window.addAction(action);
        m_actions[id] = action;
    }
}

// Returns null for any id without a fixed action, such as kLanguage and every dynamic item number.
QAction* CMainMenu::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Refreshes at once rather than through the idle timer. Qt has already toggled a checkable item
// before it emits triggered, so this puts its check back in line with the handler's result without
// waiting.
void CMainMenu::Trigger(int id)
{
    m_handlers.Execute(id);
    RefreshAll();
}

void CMainMenu::RefreshAll()
{
    // The context is gathered once and reused for every item, rather than queried per action.
    const CommandContext context = m_update.Gather();
    for (const auto& [id, action] : m_actions) {
        const CommandState state = m_update.StateOf(context, id);
        action->setEnabled(state.enabled);
        // Only fixed actions are updated here; dynamic items take their checked state when Fill
        // builds them.
        if (action->isCheckable()) action->setChecked(state.checked);
    }
    // A speed popup is enabled or disabled as a whole through its menu action, since its entries
    // are fixed actions that RefreshAll also updates one by one.
    for (QMenu* speed : m_speedMenus) speed->menuAction()->setEnabled(CCommandUpdate::SpeedMenuEnabled(context));
}

QMenu* CMainMenu::AddPopup(QMenu& parent, const char* title)
{
    return parent.addMenu(Tr(title));
}

// An id of 0 stands for a separator. An id with no action is skipped without a placeholder, so the
// menu simply closes up.
void CMainMenu::Add(QMenu& menu, std::initializer_list<int> ids)
{
    for (int id : ids) {
        if (id == 0)
            menu.addSeparator();
        else if (QAction* action = Action(id))
            menu.addAction(action);
    }
}

// Both ends are included, and gaps in the number range are skipped.
void CMainMenu::AddRange(QMenu& menu, int first, int last)
{
    for (int id = first; id <= last; ++id) {
        if (QAction* action = Action(id)) menu.addAction(action);
    }
}

void CMainMenu::AddSpeedPopup(QMenu& parent)
{
    // Recorded so that RefreshAll can update this popup; FillMainMenus runs twice, so the menu bar
    // and the context menu each add one.
    QMenu* speed = AddPopup(parent, QT_TRANSLATE_NOOP("Pelmora", "Speed"));
    AddRange(*speed, kSpeedFirst, kSpeedLast);
    m_speedMenus.push_back(speed);
}

// Registered for RebuildDynamic. The popup starts empty and is filled by the next rebuild.
QMenu* CMainMenu::AddDynamic(QMenu& parent, const char* title, Dynamic kind)
{
    QMenu* menu = parent.addMenu(Tr(title));
    m_dynamic.push_back({menu, kind});
    return menu;
}

void CMainMenu::WatchOpening(QMenu& menu)
{
    // Any watched menu that opens rebuilds every dynamic popup, both menu bar and context menu
    // copies, not only its own. Dynamic popups are submenus, so they are filled when their top
    // menu opens.
    connect(&menu, &QMenu::aboutToShow, this, [this] {
        RebuildDynamic();
        RefreshAll();
    });
}

void CMainMenu::BuildMenuBar(QMenuBar& bar)
{
    FillMenuBar(bar);
    for (QAction* top : bar.actions()) {
        if (QMenu* menu = top->menu()) WatchOpening(*menu);
    }
    // Filled and refreshed once here so the popups' enabled states and the shortcuts' states are
    // right before any menu is first opened.
    RebuildDynamic();
    RefreshAll();
}

// Marks a literal for translation extraction only; the text is translated when it passes through
// Tr or AddPopup.
#define T(text) QT_TRANSLATE_NOOP("Pelmora", text)

void CMainMenu::FillMenuBar(QMenuBar& bar)
{
    FillMainMenus([&bar](const QString& title) { return bar.addMenu(title); });
}

// Each call creates new popups, dynamic entries and a speed popup, but reuses the same fixed
// actions. As a result, both menus show one shared QAction per command.
void CMainMenu::FillMainMenus(const std::function<QMenu*(const QString&)>& addTop)
{
    QMenu* media = addTop(Tr(T("&Media")));
    // The trailing 0 puts a separator between the fixed items and the recent files popup.
    Add(*media, {kOpenFile, kOpenMultipleFiles, kOpenFolder, kOpenNetworkStream, kOpenClipboardStream,
                 kOpenCaptureDevice, kOpenPlaylist, 0, kSavePlaylist, 0});
    AddDynamic(*media, T("Recent files"), Dynamic::RecentFiles);
    Add(*media, {0, kExitEndOfPlaylist, 0, kExit});

    QMenu* playback = addTop(Tr(T("&Playback")));
    Add(*playback, {kPlayPause, kStop, kNext, kPrevious, kRecord, 0});
    AddSpeedPopup(*playback);
    AddDynamic(*playback, T("Programs"), Dynamic::Programs);
    AddDynamic(*playback, T("Chapters"), Dynamic::Chapters);
    Add(*playback, {kNextChapter, kPreviousChapter, 0, kJumpForward, kJumpBackward, kStepFrame, kAbLoop, 0});
    AddRange(*AddPopup(*playback, T("After playback")), kAfterPlaybackFirst, kAfterPlaybackLast);

    QMenu* video = addTop(Tr(T("&Video")));
    AddDynamic(*video, T("Video track"), Dynamic::VideoTracks);
    AddRange(*AddPopup(*video, T("Aspect ratio")), kAspectFirst, kAspectLast);
    Add(*AddPopup(*video, T("Flip and rotate")),
        {kFlipFirst, kFlipHorizontally, kFlipVertically, kFlipFirst + 15, kFlipFirst + 16, kFlipFirst + 17});
    AddRange(*AddPopup(*video, T("Scale quality")), kScaleQualityFirst, kScaleQualityLast);
    AddRange(*AddPopup(*video, T("Zoom")), kZoomFirst, kZoomLast);
    Add(*video, {0, kFullScreen, kAlwaysOnTop, 0});
    Add(*AddPopup(*video, T("Snapshot")), {kSnapshotFrame, kSnapshotWindow, kSnapshotWallpaper});
    Add(*video, {kEffects});
    AddRange(*AddPopup(*video, T("Deinterlace")), kDeinterlaceFirst, kDeinterlaceLast);
    Add(*video, {kToneMapHdr});

    QMenu* audio = addTop(Tr(T("&Audio")));
    AddDynamic(*audio, T("Audio track"), Dynamic::AudioTracks);
    AddDynamic(*audio, T("Audio device"), Dynamic::AudioDevices);
    Add(*AddPopup(*audio, T("Visualization")), {kVisualNone, kVisualWaves, kVisualSpectrum});
    Add(*audio,
        {0, kVolumeUp, kVolumeDown, kMute, 0, kAudioDelayUp, kAudioDelayDown, kAudioDelayReset, kNormalizeVolume});

    QMenu* subtitle = addTop(Tr(T("&Subtitle")));
    AddDynamic(*subtitle, T("Subtitle track"), Dynamic::SubtitleTracks);
    AddDynamic(*subtitle, T("Secondary subtitle"), Dynamic::SecondarySubtitles);
    Add(*subtitle, {kAddSubtitleFile, 0, kSubtitlesOnline, kUploadSubtitle});

    QMenu* tools = addTop(Tr(T("&Tools")));
    // The language popup takes its title from the command table entry for kLanguage, which has no
    // action of its own. That is why it is registered here directly instead of through AddDynamic.
    QMenu* language = tools->addMenu(CommandMenuText(*FindCommand(kLanguage)));
    language->menuAction()->setData(kLanguage);
    m_dynamic.push_back({language, Dynamic::Languages});
    Add(*tools, {kLogMessage, kMediaInformation, 0});
    Add(*AddPopup(*tools, T("Preferences")), {kPrefGeneral, kPrefVideo, kPrefAudio, kPrefSubtitle, kPrefFont,
                                              kPrefShortcuts, kPrefAppearance, kPrefYouTube, kPrefOthers});

    QMenu* view = addTop(Tr(T("V&iew")));
    Add(*view, {kPlaylist, kStatusBar, kMenuBar, kControlBar, 0, kDefaultAppView});

    QMenu* help = addTop(Tr(T("&Help")));
    Add(*help, {kKeyboardShortcuts, 0, kAbout});
}

// The main menu's commands regrouped: the frequent ones first, then every popup of the menu bar,
// so that everything stays reachable while the menu bar is hidden.
void CMainMenu::FillContextMenu()
{
    // Built in the constructor, so its dynamic popups are registered before those of the menu bar.
    QMenu& menu = *m_context;
    Add(menu, {kPlayPause, kStop, kPrevious, kNext, 0, kFullScreen, kMediaLocation, 0});
    // The whole main menu follows as submenus of the context menu.
    FillMainMenus([&menu](const QString& title) { return menu.addMenu(title); });
    WatchOpening(menu);
}

#undef T

// The action is created by the menu and owned by it, so the next menu.clear() in Fill deletes it.
// The id kept in data() lets DynamicItems tell these items apart from the fixed actions.
QAction* CMainMenu::AddDynamicItem(QMenu& menu, int id, const QString& text, bool checkable, bool checked)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setCheckable(checkable);
    action->setChecked(checked);
    connect(action, &QAction::triggered, this, [this, id] { Trigger(id); });
    return action;
}

void CMainMenu::RebuildDynamic()
{
    for (const DynamicPopup& popup : m_dynamic) Fill(popup);
}

void CMainMenu::Fill(const DynamicPopup& popup)
{
    QMenu& menu = *popup.menu;
    // Groups are deleted before clearing; otherwise a new language group parented to the menu
    // would pile up on every rebuild.
    qDeleteAll(menu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    menu.clear();  // removes the menu's own items; shared fixed actions only leave the menu
    ICommandEngine* engine = m_target.CommandEngine();
    const CAppSettings& settings = m_target.Settings();
    // Only chapters, programs and audio devices can disable their popup, which happens when they
    // are empty. Other kinds stay enabled even without an engine.
    bool enabled = true;

    switch (popup.kind) {
        case Dynamic::VideoTracks:
        case Dynamic::AudioTracks:
        case Dynamic::SubtitleTracks: {
            // Turns the popup kind into the media type code that Fill compares with each track's
            // mediaType: 0, 1 or 3.
            const int type = popup.kind == Dynamic::VideoTracks ? 0 : (popup.kind == Dynamic::AudioTracks ? 1 : 3);
            // The "disable" item leads the popup even when nothing is open.
            menu.addAction(Action(type == 0 ? kDisableVideo : (type == 1 ? kDisableAudio : kDisableSubtitle)));
            if (!engine) break;
            const auto tracks = engine->Tracks();
            const int current = engine->CurrentTrack(type);
            // The item number is kTrackBase plus the track's position in the full mixed-type list,
            // not its rank within its type. For example, in [video, subtitle, audio], the audio
            // item is kTrackBase + 2.
            for (int position = 0; position < static_cast<int>(tracks.size()); ++position) {
                if (tracks[position].mediaType == type)
                    AddDynamicItem(menu, kTrackBase + position, QString::fromStdString(tracks[position].name), true,
                                   position == current);
            }
            break;
        }
        case Dynamic::SecondarySubtitles: {
            menu.addAction(Action(kSecondarySubtitleNone));
            if (!engine) break;
            const auto tracks = engine->Tracks();
            const int current = engine->SecondarySubtitle();
            // Only the first kSecondarySubtitleCount positions of the whole list are considered.
            // Within those, only text subtitle tracks are listed.
            for (int position = 0; position < static_cast<int>(tracks.size()) && position < kSecondarySubtitleCount;
                 ++position) {
                if (tracks[position].mediaType == 3 && tracks[position].textSubtitle)
                    AddDynamicItem(menu, kSecondarySubtitleBase + position,
                                   QString::fromStdString(tracks[position].name), true, position == current);
            }
            break;
        }
        case Dynamic::Chapters: {
            // With no engine the list is empty and the position is -1, so no item is checked and
            // the popup is disabled below.
            const auto chapters = engine ? engine->Chapters() : std::vector<CommandChapter>();
            const double position = engine ? engine->Position() : -1;
            const std::int64_t start = engine ? engine->StartTime() : 0;
            // For example, a chapter starting at 12000000 µs in an input whose StartTime is
            // 2000000 begins at 10 s of position. The range is inclusive at both ends, so at an
            // exact boundary both adjacent chapters are checked.
            for (int i = 0; i < static_cast<int>(chapters.size()) && i < kChapterCount; ++i) {
                // Position counts from the input's start; chapter times from the input's own zero.
                const double from = (chapters[i].startUs - start) / 1e6;
                const double to = (chapters[i].endUs - start) / 1e6;
                // An untitled chapter shows "start - end". A titled one shows "title (start)",
                // using the chapter's own times, not the shifted ones.
                const QString text =
                    chapters[i].title.empty()
                        ? TimeText(chapters[i].startUs) + QStringLiteral(" - ") + TimeText(chapters[i].endUs)
                        : QStringLiteral("%1 (%2)").arg(QString::fromStdString(chapters[i].title),
                                                        TimeText(chapters[i].startUs));
                AddDynamicItem(menu, kChapterBase + i, text, true, from <= position && position <= to);
            }
            enabled = !chapters.empty();
            break;
        }
        case Dynamic::Programs: {
            // One item is listed per stream index of each program, numbered kProgramBase plus the
            // stream. The program's metadata is joined into "[key : value]" pairs and added to
            // every one of its lines.
            const auto programs = engine ? engine->Programs() : std::vector<CommandProgram>();
            for (const CommandProgram& program : programs) {
                QString metadata;
                for (const auto& [key, value] : program.metadata)
                    metadata +=
                        QStringLiteral("[%1 : %2]").arg(QString::fromStdString(key), QString::fromStdString(value));
                for (int stream : program.streamIndexes) {
                    // Video, audio and subtitle streams get a type label from the string table;
                    // other types get none.
                    QString text = QStringLiteral("Program %1 ").arg(stream);
                    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): no engine, no programs to list
                    const int type = engine->StreamMediaType(stream);
                    if (type == 0 || type == 1 || type == 3)
                        text += QStringLiteral("[%1]").arg(Str(type == 0 ? 212 : (type == 1 ? 213 : 214)));
                    AddDynamicItem(menu, kProgramBase + stream, text + metadata, false, false);
                }
            }
            // The popup stays enabled only if at least one stream was listed.
            enabled = !menu.isEmpty();
            break;
        }
        case Dynamic::AudioDevices: {
            // The list is capped at kAudioDeviceCount. The checked item is the one whose index
            // matches the stored setting.
            const QStringList devices = m_target.AudioDevices();
            for (int i = 0; i < devices.size() && i < kAudioDeviceCount; ++i)
                AddDynamicItem(menu, kAudioDeviceBase + i, devices[i], true, i == settings.AudioDeviceIndex);
            enabled = !devices.isEmpty();
            break;
        }
        case Dynamic::RecentFiles: {
            const QStringList recent = m_target.RecentFiles();
            // The list is capped by the recent file id range. Labels number from 1 with a
            // mnemonic, so the third entry reads "&3 " followed by the name.
            for (int i = 0; i < recent.size() && kRecentFileFirst + i <= kRecentFileLast; ++i)
                AddDynamicItem(menu, kRecentFileFirst + i,
                               QStringLiteral("&%1 %2").arg(i + 1).arg(CMRUFileAndURLList::DisplayNameOf(recent[i])),
                               false, false);
            // The separator appears only when entries exist; the save and clear actions come last
            // in both cases.
            if (!recent.isEmpty()) menu.addSeparator();
            Add(menu, {kSaveRecentList, kClearRecentList});
            break;
        }
        case Dynamic::Languages: {
            const std::vector<int> languages = m_target.InterfaceLanguages();
            // The group is parented to the menu, which makes the choice exclusive and lets the
            // next Fill delete the group.
            auto* group = new QActionGroup(&menu);
            for (int i = 0; i < static_cast<int>(languages.size()) && kLanguageBase + i <= kLanguageLast; ++i)
                group->addAction(AddDynamicItem(menu, kLanguageBase + i, LanguageName(languages[i]), true,
                                                languages[i] == m_target.CurrentLanguage()));
            break;
        }
    }
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): the menu owns the language group (its parent)
    menu.menuAction()->setEnabled(enabled);
}

// Looks only at the first registered popup of the kind, which is the context menu's copy because
// the constructor builds that menu before BuildMenuBar.
std::vector<QAction*> CMainMenu::DynamicItems(Dynamic kind) const
{
    std::vector<QAction*> items;
    for (const DynamicPopup& popup : m_dynamic) {
        if (popup.kind != kind) continue;
        for (QAction* action : popup.menu->actions()) {
            const int id = action->data().toInt();
            // Leaves out separators and any item whose number has a fixed action, such as the
            // disable items and the recent list's save and clear.
            if (!action->isSeparator() && !m_actions.count(id)) items.push_back(action);
        }
        break;
    }
    return items;
}
