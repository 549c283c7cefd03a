// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences sheet as the main frame opens it, the run-time pushes of its pages, and the
// keyboard shortcuts the user changed.
#include <QAction>
#include <QWindow>

#include "app/app_services.h"
#include "app/settings/app_settings.h"
#include "app/desktop/desktop_integration.h"
#include "app/dialogs/preferences/custom_property_sheet.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "app/settings/engine_settings.h"
#include "app/commands/keyboard_manager.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/commands/main_menu.h"
#include "app/online/online_subtitles.h"
#include "app/view/osd_window.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/update_checker.h"
#include "engine/pelmora.h"
#include "platform/window_message.h"
#include "subtitles/subtitle_manager.h"

// Adapter through which the preferences sheet reads the frame's settings and pushes changed values
// into the running player. It holds a reference to the frame, so it must not outlive it;
// ShowPreferences keeps it on the stack for the sheet's lifetime only.
class CFramePreferencesHost : public IPreferencesHost {
public:
    explicit CFramePreferencesHost(CMainFrame& frame) : m_frame(frame) {}

    // Hands out the frame's own settings object, so the sheet edits the live values, not a copy.
    CAppSettings& Settings() override { return m_frame.m_settings; }
    QString DataFolder() const override { return m_frame.m_app.DataFolder(); }
    QStringList AudioDevices() const override { return m_frame.m_commands->AudioDevices(); }
    CKeyboardManager& Keyboard() override { return *m_frame.m_keyboard; }
    SubtitleProviderList SubtitleProviders() const override
    {
        // Without a subtitle manager the sheet gets an empty provider list.
        return m_frame.m_subtitles ? m_frame.m_subtitles->Registry().Providers() : SubtitleProviderList();
    }

    void SetAutomaticUpdateCheck(bool on) override { m_frame.m_app.Updater().SetAutomaticCheckForUpdates(on); }
    void SetAccurateSeek(bool on) override
    {
        // This push and the other engine pushes below do nothing when no engine exists.
        if (MediaPlayer::Pelmora* engine = m_frame.Engine()) engine->SetAccurateSeek(on);
    }
    void SetAlwaysOnTop(bool on) override { m_frame.SetAlwaysOnTop(on); }
    void SetScaleQuality(int quality) override
    {
        if (MediaPlayer::Pelmora* engine = m_frame.Engine()) engine->SetScaleQuality(quality);
    }
    void SetAspectMode(int mode) override
    {
        if (MediaPlayer::Pelmora* engine = m_frame.Engine()) engine->SetAspectMode(mode);
    }
    // Lets a page run any frame command by its id through the frame's normal command handler.
    void FrameCommand(int id) override { m_frame.OnCommand(id); }
    void SetVisualMode(int mode) override
    {
        if (MediaPlayer::Pelmora* engine = m_frame.Engine()) engine->SetVisualMode(mode);
    }
    void ResendSubtitleSettings() override
    {
        MediaPlayer::Pelmora* engine = m_frame.Engine();
        if (!engine) return;
        const CAppSettings& s = m_frame.m_settings;
        // The first argument is true exactly when no encoding name is set; the name is passed
        // either way.
        engine->SetSubtitleCharset(s.FontStyle_EncodingName.isEmpty(), s.FontStyle_EncodingName.toStdString());
        engine->SetSubtitleStyle(EngineSettings::SubtitleStyleFrom(s));
        engine->SetSubtitleOffset(s.FontStyle_SubPos);
    }
    void ApplyTheme() override { m_frame.ApplyTheme(); }
    // Applies the enable state and then reapplies the font from the current settings, so a font
    // change takes effect with the same call.
    void EnableOSD(bool on) override
    {
        const CAppSettings& s = m_frame.m_settings;
        m_frame.m_view->OSD().Enable(on);
        m_frame.m_view->OSD().SetFont(s.OSDWindowFont, s.OSDWindowFontSize, s.OSDWindowFontBold != 0);
    }
    // The desktop-integration layer reads the setting: grabs the media keys or lets them go.
    void SetGlobalHotKeys(bool) override
    {
        // The on/off argument is ignored: ApplyHotKeys reads the setting itself.
        if (m_frame.m_desktop) m_frame.m_desktop->ApplyHotKeys();
    }
    // The messenger mood has no Linux counterpart: the setting is kept, nothing else happens.
    void SetMessengerMood(bool) override {}
    void SubtitleSettingsChanged() override
    {
        // Refreshes the settings copy the subtitle manager reads, from the edited settings and the
        // profile.
        if (m_frame.m_subtitleSettings) m_frame.m_subtitleSettings->Sync(m_frame.m_settings, m_frame.m_app.Profile());
    }
    // The redraw is not done here; it is queued to the frame as a kRedraw window message.
    void RepaintLogo() override { PostWindowMessage(&m_frame, WindowMessages::kRedraw); }

private:
    CMainFrame& m_frame;
};

void CMainFrame::ShowPreferences(int page)
{
    CFramePreferencesHost host(*this);
    // The page argument selects the page the sheet opens on.
    CCustomPropertySheet sheet(host, page, this);
    sheet.exec();
    // Runs after the modal sheet has closed, so the controls reflect whatever the pages changed.
    ShowControlState();
}

// Through the platform window only: changing the widget's flags would recreate the native
// windows under the video view, leaving SDL with a dead one.
void CMainFrame::SetAlwaysOnTop(bool onTop)
{
    // Only the stay-on-top bit changes; all other flags are kept as they are.
    const Qt::WindowFlags flags =
        onTop ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint;
    // overrideWindowFlags records the flags on the widget without the recreation that
    // setWindowFlags causes. The native window, if it exists yet, then gets the same flags
    // directly.
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle()) window->setFlags(flags);
}

void CMainFrame::CreateKeyboardManager()
{
    m_keyboard = std::make_unique<CKeyboardManager>();
    // Connected before Load, so any key change reported while loading also reaches the menu.
    connect(m_keyboard.get(), &CKeyboardManager::KeyChanged, this, [this](int command, const QKeySequence& key) {
        // A command with no menu action is ignored.
        if (QAction* action = m_commands->Menu().Action(command)) action->setShortcut(key);
    });
    // Without a profile nothing is loaded and no profile is set, so the manager keeps its initial
    // keys.
    if (CProfileStore* profile = m_app.Profile()) {
        m_keyboard->Load(*profile);
        m_keyboard->SetProfile(profile);
    }
}
