#pragma once

#include <QMainWindow>
#include <QString>

#include "app/command_line_actions.h"

class CAppSettings;
class CPelmoraApp;

// The main window. For now it carries the title, the command-line actions that need no engine
// and message 1027 from later starts; the view, bars and panes come with the playback work.
class CMainFrame : public QMainWindow, public ICommandLineTarget {
    Q_OBJECT
public:
    CMainFrame(CPelmoraApp& app, CAppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QString CurrentMedia() const { return m_currentMedia; }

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

private:
    std::intptr_t OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam);

    CPelmoraApp& m_app;
    CAppSettings& m_settings;
    QString m_currentMedia;
};
