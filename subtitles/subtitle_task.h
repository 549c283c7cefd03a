// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "subtitles/provider_registry.h"
#include "subtitles/subtitle_info.h"
#include "subtitles/subtitle_workflow.h"

class SubtitleThread;

// One online operation (a search, a download or an upload) on its own thread: it starts one
// SubtitleThread per provider (search, upload) or one for the chosen result (download), waits for
// them and reports the end.
class SubtitleTask : public std::enable_shared_from_this<SubtitleTask> {
public:
    SubtitleTask(SubtitleTaskOwner& owner, int flags, bool automatic);
    ~SubtitleTask();
    SubtitleTask(const SubtitleTask&) = delete;
    SubtitleTask& operator=(const SubtitleTask&) = delete;

    int Flags() const { return m_flags; }
    bool Automatic() const { return m_automatic; }
    // Sets the abort flag and wakes the task, which then ends without waiting for its threads.
    void Abort();
    bool Aborted() const { return m_abort.load(); }
    // True once the task has reported its end: threads still running after an abort stay silent.
    bool Finished() const { return m_finished.load(); }
    const std::atomic<bool>& AbortFlag() const { return m_abort; }
    SubtitleWorkflowHost& Host() { return m_owner.Host(); }

    // Runs on the task's thread; the task leaves the manager's list at the end.
    void Run();

    // Set up on the user interface thread before the task starts.
    SubtitleInfo item;               // the result to download, or the upload request
    SubtitleProviderList providers;  // the manager's list when the task was made
    SubtitleSearchRequest request;
    uint32_t search = 0;  // the search's number (search tasks)
    int preferHearingImpaired = 0;
    // Language ranks (two-letter code → n for the first of n preferred languages ... 1 for the last).
    std::map<std::string, int> ranks;
    // Automatic searches: per preferred language, in preference order, whether one was saved.
    // Read and written under DownloadLock().
    std::vector<std::pair<std::string, bool>> done;

    std::mutex& DownloadLock() { return m_downloadLock; }
    // Sets the done flag of `language` (under DownloadLock()).
    void MarkDone(const std::string& language);

private:
    void CreateThreads(std::vector<std::shared_ptr<SubtitleThread>>& threads);
    void Start(const std::shared_ptr<SubtitleThread>& thread);

    SubtitleTaskOwner& m_owner;
    const int m_flags;
    const bool m_automatic;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_finished{false};
    std::mutex m_threadsLock;  // guards m_running
    std::condition_variable m_threadsChanged;
    int m_running = 0;          // threads started and not yet ended
    std::mutex m_downloadLock;  // serialises the automatic downloads of the task's threads
};

// Thrown by the steps of a thread when its task was aborted.
struct SubtitleAbort {};

// One provider's part of a task (or the one download of a download task).
class SubtitleThread {
public:
    SubtitleThread(SubtitleTask& task, SubtitleInfo info) : m_task(task), m_info(std::move(info)) {}

    void Run();
    // Called by the provider from inside Search for each subtitle found.
    void AddResult(SubtitleInfo& result);

private:
    void CheckAbort() const;
    // Checks the abort flag, then reports.
    std::intptr_t Send(SubtitleWorkflowHost::Target target, int message, std::uintptr_t wParam, std::intptr_t lParam,
                       void* object);
    void SearchStep();
    void AutomaticDownload();
    void DownloadStep(SubtitleInfo& result);
    void UploadStep();
    void ReportDownloadFailed(SubtitleInfo& result);
    // The report of the end of a thread that failed or was aborted.
    void ReportFailure(int status);

    SubtitleTask& m_task;
    SubtitleInfo m_info;
    std::vector<SubtitleInfo> m_results;
    // The download between its start report and its end report (4027 or 4030), if any.
    SubtitleInfo* m_pendingDownload = nullptr;
    bool m_ended = false;  // the thread's own end report (4028, 1036, or 4030 of a chosen download) was sent
};
