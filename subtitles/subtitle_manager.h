// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "subtitles/provider_registry.h"
#include "subtitles/subtitle_info.h"
#include "subtitles/subtitle_workflow.h"

class SubtitleSettings;
class SubtitleTask;

// The online subtitle operations of one main frame: the providers in the user's order and the
// running tasks. Start and abort operations are called on the user interface thread.
class SubtitleManager final : public SubtitleTaskOwner {
public:
    SubtitleManager(SubtitleSettings& settings, SubtitleWorkflowHost& host);
    // Aborts every task, detaches the host and waits for the workers to end.
    ~SubtitleManager();
    SubtitleManager(const SubtitleManager&) = delete;
    SubtitleManager& operator=(const SubtitleManager&) = delete;

    SubtitleProviderRegistry& Registry() { return m_registry; }
    SubtitleSettings& Settings() { return m_settings; }
    SubtitleWorkflowHost& Host() override { return m_host; }

    void StartSearch(bool automatic, const SubtitleSearchRequest& request);
    void StartDownload(const SubtitleInfo& result);
    void StartUpload();
    // Sets the abort flags of every task whose flags share a bit with `mask`; does not wait.
    void AbortTasks(int mask);
    // The media closes: aborts its searches and downloads and retires the search number, so that
    // their late reports no longer count as the current search's.
    void EndMediaTasks();
    int RunningTasks() const;
    // Worker threads still alive (an aborted task may leave one finishing its transfer).
    int RunningThreads() const;

    // The number of the latest search (0 before the first). Reports of a search carry its number
    // (ReportingSearch), so the window can drop those of a search that was replaced.
    uint32_t CurrentSearch() const { return m_currentSearch; }

private:
    void Launch(const std::shared_ptr<SubtitleTask>& task);
    void Finished(const SubtitleTask* task);
    void ThreadStarted() override;
    void ThreadEnded() override;

    SubtitleSettings& m_settings;
    SubtitleWorkflowHost& m_host;
    SubtitleProviderRegistry m_registry;
    mutable std::mutex m_lock;  // guards m_tasks
    std::condition_variable m_tasksChanged;
    std::vector<std::shared_ptr<SubtitleTask>> m_tasks;
    int m_threads = 0;             // worker threads alive, including those of finished tasks; guarded by m_lock
    uint32_t m_currentSearch = 0;  // user interface thread only
};
