#pragma once

#include <memory>

#include <QMainWindow>
#include <QString>

#include "app/command_line_actions.h"

class CAppSettings;
class CMainFrameCommands;
class CObjectHolder;
class CPelmoraApp;
class CPelmoraView;

// The main window. For now it carries the title, the command-line actions that need no engine
// and message 1027 from later starts; the view, bars and panes come with the playback work.
class CMainFrame : public QMainWindow, public ICommandLineTarget {
    Q_OBJECT
public:
    CMainFrame(CPelmoraApp& app, CAppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QString CurrentMedia() const { return m_currentMedia; }
    CPelmoraView& View() { return *m_view; }
    CObjectHolder& ControlBar() { return *m_controlBar; }

    // The view's SDL window (shows SDL's error text and fails like window creation would).
    bool CreateVideoWindow(QString* error);
    // Gives the SDL window up while SDL and the native window still exist.
    void ReleaseVideoWindow();
    // Carries out a menu or button command.
    void OnCommand(int command);
    // True while an engine exists (none before the playback engine is wired in).
    bool HasEngine() const { return false; }

    // ICommandLineTarget
    bool IsMuted() const override;
    void ToggleMute() override;
    int RepeatMode() const override;
    void ToggleRepeat() override;
    bool IsShuffle() const override;
    void ToggleShuffle() override;
    void SetVolume(int volume) override;
    bool IsOpeningMedia() const override;
    bool ExpandVideoSitePlaylist(const QString& url) override;
    bool OpenByExtension(const QString& path) override;
    void OpenMedia(const QString& media, int videoStream, int audioStream, int subtitleStream,
                   std::int64_t startTimeUs) override;
    void AddSubtitleFile(const QString& path) override;
    void ToggleFullScreen() override;
    bool FileExists(const QString& path) const override;

    // Stores the resume data of the open media (nothing yet without an engine).
    void CloseMedia();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::intptr_t OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam);
    void OnVolume(int volume);

    CPelmoraApp& m_app;
    CAppSettings& m_settings;
    QString m_currentMedia;
    CPelmoraView* m_view = nullptr;
    CObjectHolder* m_controlBar = nullptr;
    std::unique_ptr<CMainFrameCommands> m_commands;  // menus, shortcuts and command handlers
};
