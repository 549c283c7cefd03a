// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The online subtitle workflow's shared vocabulary: the reports of its workers, where they go, what a
// search works on, and what a task needs of whoever runs it.

#include <cstdint>
#include <string>
#include <vector>

#include "subtitles/subtitle_info.h"

// Reports of the workers, numbered as the windows that receive them know them.
namespace SubtitleMessages {
// To the online subtitles window.
constexpr int kSearchStarting = 4024;      // wParam: number of threads
constexpr int kSearchThreadStarts = 4025;  // lParam: the thread's request
constexpr int kDownloadStarts = 4026;      // lParam: the result
constexpr int kDownloadDone = 4027;        // lParam: the result
constexpr int kSearchThreadDone = 4028;    // wParam: status; lParam: the thread's result list
constexpr int kSearchTaskDone = 4029;      // wParam: 1 when aborted; lParam: 1 to show the window
constexpr int kDownloadFailed = 4030;      // wParam: 3 when aborted; lParam: the result (id −1: no particular row)
constexpr int kSearchReset = 4031;
// To the upload window.
constexpr int kUploadStarting = 1034;  // wParam: number of threads
constexpr int kUploadStarts = 1035;    // lParam: the provider
constexpr int kUploadResult = 1036;    // wParam: result; lParam: the provider
constexpr int kUploadTaskDone = 1037;  // wParam: 1 when aborted
constexpr int kUploadReset = 1039;
// To the main frame.
constexpr int kSaveSubtitle = 0x8002;   // lParam: a SubtitleDownload; answer 1 when written
constexpr int kUploadRequest = 0x8003;  // lParam: a SubtitleInfo to fill; answer non-zero when filled
}  // namespace SubtitleMessages

// Task flags, also the masks of AbortTasks.
enum SubtitleTaskFlags { kTaskSearch = 1, kTaskDownload = 2, kTaskUpload = 4 };

// The object of kSaveSubtitle.
struct SubtitleDownload {
    const SubtitleInfo* result = nullptr;
    std::string mediaPath;  // the media a search was for ("" for a chosen download)
    std::string fileName;   // UTF-8, as the service or the archive names it
    std::string data;
};

// Where the workers' reports go. Send is called on worker threads (and on the user interface thread
// by StartUpload) and returns only after the user interface thread has handled the report.
class SubtitleWorkflowHost {
public:
    enum Target { kSearchWindow, kUploadWindow, kMainFrame };
    virtual ~SubtitleWorkflowHost() = default;
    // `object` is what the message's lParam points to in the windows' terms (a result, a result list,
    // a provider, a SubtitleDownload, an upload request); lParam then is 0.
    virtual std::intptr_t Send(Target target, int message, std::uintptr_t wParam, std::intptr_t lParam,
                               void* object = nullptr) = 0;
    // Called on the user interface thread when the manager goes: every Send in progress returns,
    // and later ones return 0 at once without reaching the window.
    virtual void Detach() = 0;
    // A failure text for the user from a provider (any thread).
    virtual void Notice(const std::string& text) = 0;
};

// What a search works on, copied on the user interface thread when it starts.
struct SubtitleSearchRequest {
    std::string mediaPath;    // UTF-8
    std::string ignoreWords;  // "IgnoreWordsSubs": pieces separated by "|"
};

// What a task needs of whoever runs it: the host its reports go to, and the count of worker threads
// alive (an aborted task may leave one finishing its transfer).
class SubtitleTaskOwner {
public:
    virtual SubtitleWorkflowHost& Host() = 0;
    virtual void ThreadStarted() = 0;
    virtual void ThreadEnded() = 0;

protected:
    SubtitleTaskOwner() = default;
    ~SubtitleTaskOwner() = default;
    SubtitleTaskOwner(const SubtitleTaskOwner&) = default;
    SubtitleTaskOwner& operator=(const SubtitleTaskOwner&) = default;
    SubtitleTaskOwner(SubtitleTaskOwner&&) = default;
    SubtitleTaskOwner& operator=(SubtitleTaskOwner&&) = default;
};

// Next id of a listed result (process-wide; wraps from −1 to 0).
int32_t NextResultId();

// The number of the search whose worker runs on the calling thread; 0 on any other thread.
uint32_t ReportingSearch();
void SetReportingSearch(uint32_t search);

// Splits "IgnoreWordsSubs" at "|", dropping empty pieces and trimming blanks at both ends.
std::vector<std::string> IgnoreWordPieces(const std::string& setting);
