// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/app_services.h"
#include "app/command_line_parser.h"
#include "app/settings/mru_file_and_url_list.h"
#include "app/desktop/update_checker.h"
#include "playlist/media_library.h"

class CAppSettings;
class CLanguageLoader;
class CMainFrame;
class CProfileStore;
class CSignalQuit;
class CSingleInstance;

// The application object: start-up in a fixed order, shutdown in the reverse one.
class CPelmoraApp : public QObject, public IAppServices {
    Q_OBJECT
public:
    CPelmoraApp();
    ~CPelmoraApp() override;
    Q_DISABLE_COPY_MOVE(CPelmoraApp)

    // `arguments` is the full argument vector (program path first), already made absolute.
    // False: the process ends without a window (ExitInstance still runs).
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();

    // Process exit code after the event loop: the signal number when a signal asked to quit.
    int ExitCode(int loopResult) const;

    void AddToRecentFileList(const QString& path) override;

    CAppSettings* Settings() const { return m_settings.get(); }
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CMediaLibrary& Database() override { return m_database; }
    CMRUFileAndURLList& RecentFileList() override { return m_recentFiles; }
    CProfileStore* Profile() const override { return m_profile.get(); }
    UpdateChecker& Updater() override { return m_updater; }
    QString DataFolder() const override { return m_dataFolder; }
    int LanguageId() const override { return m_languageId; }
    // True when this start handed its command line to the running instance.
    bool Forwarded() const { return m_forwarded; }

    // Adds "AppPath" etc. under this name and version.
    static constexpr const char* kVersion = "2.1.0";

protected:
    // A start-up failure shown to the user (a message box; tests replace it).
    virtual void ShowMessage(const QString& text);

private:
    enum class Instance { Run, Forwarded, Failed };
    Instance SetUpSingleInstance(const QStringList& arguments);
    void ChooseLanguage();
    void SetUpSdlEnvironment();
    bool InitialiseMediaLibraries();
    bool MakeProgramFolderCurrent();
    bool OpenDatabase();
    void CarryOutCommandLine(const CCustomCommandLineInfo& info);
    void StartUpdateChecks();
    void OnSignal(int signal);

    QString m_dataFolder;
    QString m_moduleDirectory;
    std::unique_ptr<CSingleInstance> m_singleInstance;
    std::unique_ptr<CProfileStore> m_profile;
    std::unique_ptr<CAppSettings> m_settings;
    std::unique_ptr<CLanguageLoader> m_language;
    int m_languageId = 0;
    CMediaLibrary m_database;
    CMRUFileAndURLList m_recentFiles;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CSignalQuit> m_signalQuit;
    UpdateChecker m_updater;
    bool m_sdlStarted = false;
    bool m_networkStarted = false;
    bool m_forwarded = false;
};
