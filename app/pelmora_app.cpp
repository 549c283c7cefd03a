// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pelmora_app.h"

#include <clocale>
#include <cstdlib>
#include <exception>

#include <QApplication>
#include <QDir>
#include <QMessageBox>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}
#include <SDL.h>

#include "app/settings/app_settings.h"
#include "app/frame/main_frame.h"
#include "app/desktop/signal_quit.h"
#include "media/filter_library.h"
#include "media/sdl_init.h"
#include "net/curl_wrapper.h"
#include "platform/ffmpeg_log.h"
#include "platform/known_folders.h"
#include "platform/language.h"
#include "platform/profile_store.h"
#include "platform/single_instance.h"
#include "platform/startup_ini.h"
#include "platform/string_table.h"
#include "platform/window_message.h"
#include "playlist/play_list.h"

namespace {

std::vector<std::string> ToStd(const QStringList& list, qsizetype from)
{
    std::vector<std::string> out;
    for (qsizetype i = from; i < list.size(); ++i) out.push_back(list[i].toStdString());
    return out;
}

}  // namespace

CPelmoraApp::CPelmoraApp()
    : m_moduleDirectory(QCoreApplication::applicationDirPath()),
      m_recentFiles(57616, QStringLiteral("Recent File List"), QStringLiteral("File%d"), 16, 30)
{
    // QApplication took the user's LC_NUMERIC: every "%f" the player formats (filter arguments,
    // service requests) and every number it reads back must keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");  // NOLINT(concurrency-mt-unsafe): before the engine starts a thread
}

CPelmoraApp::~CPelmoraApp()
{
    m_mainFrame.reset();
}

void CPelmoraApp::ShowMessage(const QString& text)
{
    QMessageBox::critical(nullptr, Str(57344), text);
}

bool CPelmoraApp::InitInstance(const QStringList& arguments)
{
    // 1. Data folder and single instance.
    m_dataFolder = KnownFolders::DataFolder();
    switch (SetUpSingleInstance(arguments)) {
        case Instance::Run:
            break;
        case Instance::Forwarded:
            m_forwarded = true;
            return false;
        case Instance::Failed:
            return false;
    }
    // The filters' library (some thirty libraries) loads on the other core while the window is built
    // and the input opens; a start that only hands its arguments over never loads it.
    FilterLibrary::LoadInBackground();
    // 5.–6. Settings with their defaults, then the stored values.
    m_settings = std::make_unique<CAppSettings>();
    m_profile = std::make_unique<CProfileStore>();
    m_settings->Load(*m_profile);
    // 7. Interface language.
    ChooseLanguage();
    // 8. The shared connection cache of the HTTP client.
    CURLShareConnection::Instance();
    // 9.–13. SDL and FFmpeg for the whole process.
    SetUpSdlEnvironment();
    if (!InitialiseMediaLibraries()) return false;
    // 14. SIGINT and SIGTERM quit through the normal shutdown.
    m_signalQuit = std::make_unique<CSignalQuit>([this](int signal) { OnSignal(signal); });
    // 15. The program's folder becomes the current directory.
    if (!MakeProgramFolderCurrent()) return false;
    // 16.–17. Data folder and media library.
    QString error;
    if (!KnownFolders::CreatePrivateFolder(m_dataFolder, &error)) {
        ShowMessage(QStringLiteral("Cannot create the specified directory: %1").arg(m_dataFolder));
        return false;
    }
    if (!OpenDatabase()) return false;
    // 18. Recent files.
    m_recentFiles.ReadList(*m_profile);
    // 20.–23. Command line, main window.
    const CCustomCommandLineInfo info = ParseStartupCommandLine(ToStd(arguments, 1));
    m_mainFrame = std::make_unique<CMainFrame>(*this, *m_settings);
    if (!m_mainFrame->CreateVideoWindow(&error)) {
        ShowMessage(error);
        m_mainFrame.reset();
        return false;
    }
    m_mainFrame->show();
    // 25. Command-line actions; reading the other entries of the playlist waits for the first picture.
    m_mainFrame->HoldScanUntilFirstPicture();
    CarryOutCommandLine(info);
    // 26. Update checks.
    StartUpdateChecks();
    return true;
}

CPelmoraApp::Instance CPelmoraApp::SetUpSingleInstance(const QStringList& arguments)
{
    const CStartupIni ini(m_dataFolder);
    if (ini.GetPrivateProfileInt(QStringLiteral("OneInstance"), 0) == 0) return Instance::Run;
    m_singleInstance = std::make_unique<CSingleInstance>(QStringLiteral("Pelmora"));
    QString error;
    const CSingleInstance::Role role = m_singleInstance->Initialize(
        arguments,
        [this](const QStringList& forwarded) {
            // Before the main window exists, a later start is dropped.
            if (m_mainFrame)
                SendWindowMessage(m_mainFrame.get(), WindowMessages::kCommandLine,
                                  reinterpret_cast<std::uintptr_t>(&forwarded), forwarded.size());
        },
        &error);
    switch (role) {
        case CSingleInstance::Role::Primary:
            return Instance::Run;
        case CSingleInstance::Role::Forwarded:
            return Instance::Forwarded;
        case CSingleInstance::Role::Failed:
            break;
    }
    av_log(nullptr, AV_LOG_ERROR, "%s\n", qUtf8Printable(error));
    return Instance::Failed;
}

void CPelmoraApp::ChooseLanguage()
{
    m_language = std::make_unique<CLanguageLoader>();
    const int stored = m_profile->GetProfileInt(QString(), QStringLiteral("LanguageId"), 0);
    m_languageId = m_language->ChooseAndLoad(static_cast<Language::LangId>(stored));
}

void CPelmoraApp::SetUpSdlEnvironment()
{
    if (qEnvironmentVariableIsEmpty("SDL_AUDIO_ALSA_SET_BUFFER_SIZE")) qputenv("SDL_AUDIO_ALSA_SET_BUFFER_SIZE", "1");
    const QString driver = CAppSettings::SdlAudioDriver(m_settings->AudioDriverName);
    if (!driver.isEmpty()) qputenv("SDL_AUDIODRIVER", driver.toUtf8());
    // SDL must not take Ctrl-C over, nor switch the screen saver off for the whole session.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

bool CPelmoraApp::InitialiseMediaLibraries()
{
    FFmpegLog::Install();
    if (avformat_network_init() < 0)
        av_log(nullptr, AV_LOG_ERROR, "Network initialization is failed!\n");
    else
        m_networkStarted = true;
    if (SDL::InitSubsystems(SDL_INIT_VIDEO) != 0) {
        av_log(nullptr, AV_LOG_ERROR, "%s\n", SDL_GetError());
        return false;
    }
    m_sdlStarted = true;
    // The sound server's connection overlaps the window and the input; a failure leaves playback silent.
    SDL::StartAudioInBackground();
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    SDL_EventState(SDL_USEREVENT, SDL_IGNORE);
    return true;
}

bool CPelmoraApp::MakeProgramFolderCurrent()
{
    if (m_moduleDirectory.isEmpty()) return true;
    if (!QDir::setCurrent(m_moduleDirectory)) {
        ShowMessage(QStringLiteral("Setting current directory is failed!"));
        return false;
    }
    m_profile->WriteProfileString(CAppSettings::kSection, QStringLiteral("AppPath"), m_moduleDirectory);
    return true;
}

bool CPelmoraApp::OpenDatabase()
{
    try {
        m_database.Open(CMediaLibrary::FileName(m_dataFolder.toStdString()));
    } catch (const CppSQLite3Exception& e) {
        ShowMessage(QString::fromStdString(e.ErrorMessage()));
        return false;
    } catch (const std::exception& e) {
        // File-system and allocation failures end start-up the same way, never in std::terminate.
        ShowMessage(QString::fromLocal8Bit(e.what()));
        return false;
    } catch (...) {
        return false;
    }
    return true;
}

void CPelmoraApp::CarryOutCommandLine(const CCustomCommandLineInfo& info)
{
    CarryOutStartupCommandLine(info, *m_mainFrame);
}

void CPelmoraApp::StartUpdateChecks()
{
    m_updater.SetAppcastUrl(QString());
    m_updater.SetAppDetails(QStringLiteral("Pelmora"), QStringLiteral("Pelmora"), QString::fromLatin1(kVersion));
    m_updater.SetAutomaticCheckForUpdates(m_settings->AutoCheckForUpdates != 0);
    m_updater.SetLangId(m_languageId);
    m_updater.Init();
}

void CPelmoraApp::OnSignal(int)
{
    // Closing the main window closes the media (its resume data is stored) and ends the loop.
    if (m_mainFrame) m_mainFrame->close();
    QCoreApplication::quit();
}

int CPelmoraApp::ExitCode(int loopResult) const
{
    const int signal = CSignalQuit::ReceivedSignal();
    return signal ? signal : loopResult;
}

int CPelmoraApp::ExitInstance()
{
    if (m_mainFrame) {
        m_mainFrame->CloseMedia();
        m_mainFrame->ReleaseVideoWindow();
        // The scan's threads open inputs (network ones too): they end before the network does.
        m_mainFrame->PlayList().StopMetadataScan();
    }
    // 1. Settings.
    if (m_settings && m_profile) m_settings->Save(*m_profile);
    m_settings.reset();
    // 2. Network, SDL, updater.
    if (m_networkStarted) avformat_network_deinit();
    m_networkStarted = false;
    if (m_sdlStarted) SDL::QuitSubsystems();
    m_sdlStarted = false;
    m_updater.Cleanup();
    // 6. Recent files; then the profile reaches the disk in one atomic write.
    if (m_profile) {
        m_recentFiles.WriteList(*m_profile);
        if (!m_profile->Save()) av_log(nullptr, AV_LOG_ERROR, "%s\n", "Could not save the settings.");
    }
    m_mainFrame.reset();
    FFmpegLog::SetTarget(nullptr, false);
    return 0;
}

void CPelmoraApp::AddToRecentFileList(const QString& path)
{
    if (!path.isEmpty()) m_recentFiles.Add(path);
}
