// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_manager.h"

#include <thread>

#include "net/http_client.h"
#include "net/net_log.h"
#include "subtitles/media_identification.h"
#include "subtitles/open_subtitles.h"
#include "subtitles/open_subtitles_rest.h"
#include "subtitles/podnapisi.h"
#include "subtitles/subdb.h"
#include "subtitles/subtitle_languages.h"
#include "subtitles/subtitle_settings.h"
#include "subtitles/subtitle_task.h"
#include "subtitles/turkcealtyazi.h"

namespace {}  // namespace

// Providers are registered in their built-in order before Load, since the stored records can only
// reorder and configure providers already in the list.
SubtitleManager::SubtitleManager(SubtitleSettings& settings, SubtitleWorkflowHost& host)
    : m_settings(settings), m_host(host), m_registry(settings)
{
    m_registry.Register(std::make_shared<OpenSubtitles>(settings));
    auto rest = std::make_shared<OpenSubtitlesRest>(settings);
    rest->SetSearchEnabled(true);  // on by default; used when a key is set
    m_registry.Register(rest);
    m_registry.Register(std::make_shared<SubDB>(settings));
    m_registry.Register(std::make_shared<Podnapisi>(settings));
    m_registry.Register(std::make_shared<TurkceAltyazi>(settings));
    m_registry.Load();
    // Every provider's notices are forwarded to the host's Notice.
    for (const auto& provider : m_registry.Providers())
        provider->SetNoticeSink([this](const std::string& text) { m_host.Notice(text); });
}

// Detached task threads call Finished on this object, so the destructor aborts every task kind,
// detaches the host and then blocks until no task is listed and the thread count is zero.
SubtitleManager::~SubtitleManager()
{
    AbortTasks(kTaskSearch | kTaskDownload | kTaskUpload);
    m_host.Detach();
    std::unique_lock lock(m_lock);
    m_tasksChanged.wait(lock, [this] { return m_tasks.empty() && m_threads == 0; });
}

int SubtitleManager::RunningThreads() const
{
    std::lock_guard lock(m_lock);
    return m_threads;
}

void SubtitleManager::ThreadStarted()
{
    std::lock_guard lock(m_lock);
    ++m_threads;
}

void SubtitleManager::ThreadEnded()
{
    std::lock_guard lock(m_lock);
    --m_threads;
    // The notify wakes the destructor's wait, which needs the count back at zero.
    m_tasksChanged.notify_all();
}

int SubtitleManager::RunningTasks() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_tasks.size());
}

void SubtitleManager::Launch(const std::shared_ptr<SubtitleTask>& task)
{
    {
        std::lock_guard lock(m_lock);
        // The task is listed before its thread starts so AbortTasks can reach it at once; the
        // lambda's copy of the shared_ptr keeps the task alive until Finished has removed it.
        m_tasks.push_back(task);
    }
    std::thread([this, task] {
        task->Run();
        Finished(task.get());
    }).detach();
}

void SubtitleManager::Finished(const SubtitleTask* task)
{
    std::lock_guard lock(m_lock);
    // Tasks are matched by address; the notify lets the destructor recheck its condition.
    std::erase_if(m_tasks, [task](const auto& t) { return t.get() == task; });
    m_tasksChanged.notify_all();
}

void SubtitleManager::AbortTasks(int mask)
{
    std::lock_guard lock(m_lock);
    for (const auto& task : m_tasks) {
        // Abort is called while m_lock is held.
        if (task->Flags() & mask) task->Abort();
    }
}

void SubtitleManager::EndMediaTasks()
{
    AbortTasks(kTaskSearch | kTaskDownload);
    // Each call gives a new search number, which StartSearch stamps on its task; the number never
    // stays 0.
    if (++m_currentSearch == 0) m_currentSearch = 1;
}

void SubtitleManager::StartSearch(bool automatic, const SubtitleSearchRequest& request)
{
    EndMediaTasks();
    m_host.Send(SubtitleWorkflowHost::kSearchWindow, SubtitleMessages::kSearchReset, 0, 0);
    if (!IsInternetConnected()) {
        NetLog(kNetLogWarning, "subtitle search: no internet connection");
        // Only a manual search reports the missing connection to the window, with an empty
        // SubtitleInfo.
        if (!automatic) {
            SubtitleInfo none;
            m_host.Send(SubtitleWorkflowHost::kSearchWindow, SubtitleMessages::kDownloadFailed, 0, 0, &none);
        }
        return;
    }
    // An automatic search also downloads, so its task carries both flags.
    auto task = std::make_shared<SubtitleTask>(*this, automatic ? kTaskSearch | kTaskDownload : kTaskSearch, automatic);
    task->request = request;
    task->search = m_currentSearch;
    task->providers = m_registry.Providers();
    task->preferHearingImpaired = m_settings.GetInt(kPreferHearingImpairedSubs, 0);
    const std::vector<std::string> languages = PreferredLanguages2(m_settings);
    const int n = static_cast<int>(languages.size());
    // Earlier preferences rank higher: {"en","de","fr"} gives en 3, de 2, fr 1; emplace keeps the
    // first rank of a repeated code, and automatic tasks get one not-done entry per code.
    for (int i = 0; i < n; ++i) {
        task->ranks.emplace(languages[i], static_cast<unsigned char>(n - i));
        if (automatic) task->done.emplace_back(languages[i], false);
    }
    Launch(task);
}

void SubtitleManager::StartDownload(const SubtitleInfo& result)
{
    if (!IsInternetConnected()) {
        // The row must not stay "Downloading" for good.
        SubtitleInfo failed = result;
        m_host.Send(SubtitleWorkflowHost::kSearchWindow, SubtitleMessages::kDownloadFailed, 0, 0, &failed);
        return;
    }
    auto task = std::make_shared<SubtitleTask>(*this, kTaskDownload, false);
    task->item = result;
    Launch(task);
}

void SubtitleManager::StartUpload()
{
    if (!IsInternetConnected()) return;
    SubtitleInfo request;
    // The main frame fills `request` through Send; a zero answer or no subtitle bytes ends the
    // upload before any task starts.
    const std::intptr_t filled =
        m_host.Send(SubtitleWorkflowHost::kMainFrame, SubtitleMessages::kUploadRequest, 0, 0, &request);
    if (!filled || request.data.empty()) return;
    // The frame gives the media's path and the subtitle: what the services ask of the media is read here.
    if (!request.mediaPath.empty()) Identify(request, request.mediaPath);
    auto task = std::make_shared<SubtitleTask>(*this, kTaskUpload, false);
    task->item = std::move(request);
    task->providers = m_registry.Providers();
    Launch(task);
}
