// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_task.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "net/net_log.h"
#include "subtitles/media_identification.h"
#include "subtitles/open_subtitles_rest.h"
#include "subtitles/subtitle_provider.h"
#include "subtitles/subtitle_unpack.h"

namespace {

using Target = SubtitleWorkflowHost::Target;
namespace Msg = SubtitleMessages;

// Pause between the starts of a search's threads, so the services are not asked all at once.
constexpr auto kSearchStartPause = std::chrono::milliseconds(250);

}  // namespace

// The flags choose the work (search, download, upload, or a search that also downloads) that
// CreateThreads, Run and the reports read.
SubtitleTask::SubtitleTask(SubtitleTaskOwner& owner, int flags, bool automatic)
    : m_owner(owner), m_flags(flags), m_automatic(automatic)
{}

SubtitleTask::~SubtitleTask() = default;

// The flag is stored before the lock is taken and the waiters are woken. Run's wait therefore
// cannot miss it between checking its predicate and going to sleep.
void SubtitleTask::Abort()
{
    m_abort.store(true);
    std::lock_guard lock(m_threadsLock);
    m_threadsChanged.notify_all();
}

// Marks every entry of done with this language code as saved; a code that is not listed changes
// nothing.
void SubtitleTask::MarkDone(const std::string& language)
{
    for (auto& [code, saved] : done) {
        if (code == language) saved = true;
    }
}

// Builds the worker threads without starting them. A search first identifies the media, and gives
// no threads at all when there is no title, when the path holds an ignored word, or when the task
// was aborted.
void SubtitleTask::CreateThreads(std::vector<std::shared_ptr<SubtitleThread>>& threads)
{
    if (m_flags & kTaskSearch) {
        SubtitleInfo media;
        Identify(media, request.mediaPath);
        bool ignored = false;
        for (const std::string& piece : IgnoreWordPieces(request.ignoreWords))
            ignored = ignored || media.mediaPathUtf8.find(piece) != std::string::npos;
        if (media.title.empty() || ignored || Aborted()) return;
        // The REST service is asked first when it can be used.
        SubtitleProviderList order = providers;
        // stable_partition moves the REST service to the front and keeps the user's order among
        // the others: A, REST, B becomes REST, A, B.
        std::stable_partition(order.begin(), order.end(),
                              [](const auto& p) { return p->Name() == OpenSubtitlesRest::kName; });
        for (const auto& provider : order) {
            // Each provider that remains gets its own copy of the media info, with its provider
            // set.
            if (!provider->SearchEnabled() || !provider->Available()) continue;
            SubtitleInfo copy = media;
            copy.provider = provider;
            threads.push_back(std::make_shared<SubtitleThread>(*this, std::move(copy)));
        }
    } else if (m_flags & kTaskDownload) {
        // A download has exactly one thread, working on the chosen result and its provider.
        threads.push_back(std::make_shared<SubtitleThread>(*this, item));
    } else if (m_flags & kTaskUpload) {
        for (const auto& provider : providers) {
            if (!provider->UploadEnabled() || !provider->Supports(kFeatureUpload) || !provider->Available()) continue;
            SubtitleInfo copy = item;
            copy.provider = provider;
            threads.push_back(std::make_shared<SubtitleThread>(*this, std::move(copy)));
        }
    }
}

// A thread keeps its task (and so the manager, which waits for every thread) alive until it ends,
// even when an abort let the task finish first.
void SubtitleTask::Start(const std::shared_ptr<SubtitleThread>& thread)
{
    {
        // The count rises before the thread exists, so Run's wait cannot see zero between this
        // start and the thread's first step.
        std::lock_guard lock(m_threadsLock);
        ++m_running;
    }
    m_owner.ThreadStarted();
    // The lambda holds shared pointers to the thread and the task, so both outlive an aborted Run.
    // The owner is told of the end only after the count has dropped.
    std::thread([thread, task = shared_from_this()] {
        thread->Run();
        {
            std::lock_guard lock(task->m_threadsLock);
            --task->m_running;
            task->m_threadsChanged.notify_all();
        }
        task->m_owner.ThreadEnded();
    }).detach();
}

// An exception in CreateThreads is logged, and any threads built before it are still started.
void SubtitleTask::Run()
{
    SetReportingSearch(search);
    std::vector<std::shared_ptr<SubtitleThread>> threads;
    bool startedAny = false;
    try {
        CreateThreads(threads);
    } catch (const std::exception& e) {
        NetLog(kNetLogError, std::string("subtitle task: ") + e.what());
    }
    // No starting message is sent when there is nothing to run or the task was aborted.
    if (!threads.empty() && !Aborted()) {
        if (m_flags & kTaskSearch)
            Host().Send(Target::kSearchWindow, Msg::kSearchStarting, threads.size(), 0);
        else if (m_flags & kTaskUpload)
            Host().Send(Target::kUploadWindow, Msg::kUploadStarting, threads.size(), 0);
        for (std::size_t i = 0; i < threads.size(); ++i) {
            // A search pauses between starts and checks the abort flag every 10 ms. Four providers
            // thus start at about 0, 250, 500 and 750 ms, and an abort stops further starts within
            // about 10 ms.
            if (i > 0 && (m_flags & kTaskSearch)) {
                const auto until = std::chrono::steady_clock::now() + kSearchStartPause;
                while (!Aborted() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!Aborted()) {
                Start(threads[i]);
                startedAny = true;
            }
        }
    }
    {
        // An abort ends the wait at once: a thread stuck in a transfer ends on its own later.
        std::unique_lock lock(m_threadsLock);
        // The wait ends when every started thread has ended or on abort; threads still running
        // carry on alone.
        m_threadsChanged.wait(lock, [this] { return m_running == 0 || Aborted(); });
    }
    // Set before the final report, so that ReportFailure in a late thread sees the task has ended
    // and skips its aborted report.
    m_finished.store(true);
    // Only a plain download: when its thread never started, the row would otherwise get no end.
    if (m_flags == kTaskDownload && (threads.empty() || !startedAny)) {
        // Aborted before its thread started: the chosen row still gets its end.
        Host().Send(Target::kSearchWindow, Msg::kDownloadFailed, kSubtitleAborted, 0, &item);
    } else if (m_flags & kTaskSearch) {
        bool anyDone = false;
        bool anyLanguage = false;
        {
            // After an abort a thread may still be marking a language it has just saved.
            std::lock_guard lock(m_downloadLock);
            anyLanguage = !done.empty();
            for (const auto& entry : done) anyDone = anyDone || entry.second;
        }
        // The fourth value is 1 when languages were wanted or the search was automatic, and
        // nothing was saved. For example, an automatic search with an empty done gives 1.
        const bool show = (anyLanguage || m_automatic) && !anyDone;
        Host().Send(Target::kSearchWindow, Msg::kSearchTaskDone, Aborted() ? 1 : 0, show ? 1 : 0);
    } else if (m_flags & kTaskUpload) {
        Host().Send(Target::kUploadWindow, Msg::kUploadTaskDone, Aborted() ? 1 : 0, 0);
    }
}

// SubtitleAbort is caught in Run, which turns it into a kSubtitleAborted failure.
void SubtitleThread::CheckAbort() const
{
    if (m_task.Aborted()) throw SubtitleAbort{};
}

// Every report sent through the thread checks the abort flag first, so an aborted worker stops at
// its next report. Reports that must go out anyway call Host().Send directly.
std::intptr_t SubtitleThread::Send(Target target, int message, std::uintptr_t wParam, std::intptr_t lParam,
                                   void* object)
{
    CheckAbort();
    return m_task.Host().Send(target, message, wParam, lParam, object);
}

// The report carries kSubtitleAborted when the task was aborted, otherwise 0. Clearing the pending
// download keeps ReportFailure from reporting it a second time, and a thread without a search ends
// with this report.
void SubtitleThread::ReportDownloadFailed(SubtitleInfo& result)
{
    const std::uintptr_t aborted = m_task.Aborted() ? kSubtitleAborted : 0;
    m_task.Host().Send(Target::kSearchWindow, Msg::kDownloadFailed, aborted, 0, &result);
    if (&result == m_pendingDownload) m_pendingDownload = nullptr;
    if (!(m_task.Flags() & kTaskSearch)) m_ended = true;
}

void SubtitleThread::ReportFailure(int status)
{
    // A download that has started ends with its own report whatever became of the task: its row
    // must not stay "Downloading" with its check box gone.
    if (m_pendingDownload) ReportDownloadFailed(*m_pendingDownload);
    const int flags = m_task.Flags();
    // m_ended is set once the thread's end has been reported (search done, the download's end, or
    // the upload result), so no second end report is sent.
    if (m_ended) return;
    m_ended = true;
    if (flags & kTaskDownload && !(flags & kTaskSearch)) {
        ReportDownloadFailed(m_info);
        return;
    }
    // A task that ended at the abort waits for no search or upload report any more.
    if (status == kSubtitleAborted && m_task.Finished()) return;
    if (flags & kTaskSearch)
        m_task.Host().Send(Target::kSearchWindow, Msg::kSearchThreadDone, static_cast<std::uintptr_t>(status), 0,
                           &m_results);
    else if (flags & kTaskUpload)
        m_task.Host().Send(Target::kUploadWindow, Msg::kUploadResult, static_cast<std::uintptr_t>(status), 0,
                           m_info.provider.get());
}

void SubtitleThread::Run()
{
    // The abort flag is made visible to the provider on this thread, so FetchPage can cancel a
    // transfer; it is cleared again at the end.
    SetWorkerAbortFlag(&m_task.AbortFlag());
    SetReportingSearch(m_task.search);
    const int flags = m_task.Flags();
    const auto& provider = m_info.provider;
    int failure = 0;
    try {
        CheckAbort();
        // A missing provider counts as a failed login.
        const bool loggedIn = provider && provider->EnsureLoggedIn();
        CheckAbort();
        if (!loggedIn) {
            NetLog(kNetLogError, (provider ? provider->Name() : std::string("subtitles")) + ": login failed");
            failure = kSubtitleFailed;
        } else if (flags & kTaskSearch) {
            SearchStep();
        } else if (flags & kTaskDownload) {
            DownloadStep(m_info);
        } else if (flags & kTaskUpload) {
            UploadStep();
        }
    } catch (const SubtitleAbort&) {
        failure = kSubtitleAborted;
    } catch (const std::exception& e) {
        NetLog(kNetLogError, std::string("subtitle worker: ") + e.what());
        // Any other exception is logged and reported as an abort, not as a failure.
        failure = kSubtitleAborted;
    } catch (...) {
        failure = kSubtitleAborted;
    }
    if (failure != 0) ReportFailure(failure);
    SetWorkerAbortFlag(nullptr);
}

void SubtitleThread::AddResult(SubtitleInfo& result)
{
    // Results arriving after an abort are dropped. A language without a rank scores with rank 0,
    // and a result with id -1 gets a fresh id.
    if (m_task.Aborted()) return;
    const auto rank = m_task.ranks.find(result.languageCode);
    Score(m_info, result, m_task.preferHearingImpaired, rank == m_task.ranks.end() ? 0 : rank->second);
    if (result.id == -1) result.id = NextResultId();
    result.provider = m_info.provider;
    m_results.push_back(result);
}

void SubtitleThread::SearchStep()
{
    SubtitleProvider& provider = *m_info.provider;
    if (!provider.HasWantedLanguage()) return;
    CheckAbort();
    provider.ComputeHash(m_info);
    Send(Target::kSearchWindow, Msg::kSearchThreadStarts, 0, 0, &m_info);
    CheckAbort();
    const int status = provider.Search(m_info, [this](SubtitleInfo& result) { AddResult(result); });
    // The scores are compared as unsigned 32-bit values, highest first. The sort is stable, so
    // equal scores keep the order the service gave.
    std::stable_sort(m_results.begin(), m_results.end(), [](const SubtitleInfo& a, const SubtitleInfo& b) {
        return static_cast<uint32_t>(a.score) > static_cast<uint32_t>(b.score);
    });
    // An aborted search throws here, so ReportFailure sends its end instead of this report.
    if (status == kSubtitleAborted) CheckAbort();
    Send(Target::kSearchWindow, Msg::kSearchThreadDone, static_cast<std::uintptr_t>(status), 0, &m_results);
    m_ended = true;
    // Downloads automatically only when the task also downloads and has wanted languages.
    if (!m_results.empty() && (m_task.Flags() & kTaskDownload) && !m_task.done.empty()) AutomaticDownload();
}

void SubtitleThread::AutomaticDownload()
{
    std::lock_guard lock(m_task.DownloadLock());
    // done is walked in its order for each result. With done = [eng, fre] and eng already saved, a
    // fre result meets eng first and breaks, so it is skipped. An unsaved match is downloaded.
    for (SubtitleInfo& result : m_results) {
        for (const auto& [language, saved] : m_task.done) {
            if (language != result.languageCode) {
                if (saved) break;  // a language ahead of this one has its subtitle
                continue;
            }
            if (!saved) DownloadStep(result);
            break;
        }
    }
}

void SubtitleThread::DownloadStep(SubtitleInfo& result)
{
    Send(Target::kSearchWindow, Msg::kDownloadStarts, 0, 0, &result);
    // Set after kDownloadStarts, so that a failure or abort from here on still ends the row
    // through ReportFailure.
    m_pendingDownload = &result;
    CheckAbort();
    const int status = result.provider ? result.provider->Download(result) : kSubtitleFailed;
    CheckAbort();
    if (status != kSubtitleDone) {
        ReportDownloadFailed(result);
        return;
    }
    std::vector<UnpackedFile> files;
    std::string error;
    // Unpacked before the row reads "Downloaded": an archive that yields nothing is a failure.
    if (!UnpackSubtitle(result.data, result.fileName, files, error)) {
        NetLog(kNetLogError, "subtitle " + result.fileName + ": " + error);
        ReportDownloadFailed(result);
        return;
    }
    // The raw download is dropped before the row goes to the window.
    result.data.clear();
    Send(Target::kSearchWindow, Msg::kDownloadDone, 0, 0, &result);
    m_pendingDownload = nullptr;
    if (!(m_task.Flags() & kTaskSearch)) m_ended = true;
    for (UnpackedFile& file : files) {
        SubtitleDownload record{&result, m_task.request.mediaPath, std::move(file.name), std::move(file.data)};
        // An answer of 1 means the main frame saved the file. Marking the language saved stops
        // AutomaticDownload from downloading it, or any language after it, again.
        const std::intptr_t answer = Send(Target::kMainFrame, Msg::kSaveSubtitle, 0, 0, &record);
        if (answer == 1 && !m_task.done.empty()) m_task.MarkDone(result.languageCode);
    }
}

void SubtitleThread::UploadStep()
{
    SubtitleProvider& provider = *m_info.provider;
    Send(Target::kUploadWindow, Msg::kUploadStarts, 0, 0, &provider);
    CheckAbort();
    provider.ComputeHash(m_info);
    const int result = provider.Upload(m_info);
    // The provider's status goes out as the upload result, and m_ended keeps ReportFailure from
    // sending another.
    Send(Target::kUploadWindow, Msg::kUploadResult, static_cast<std::uintptr_t>(result), 0, &provider);
    m_ended = true;
}
