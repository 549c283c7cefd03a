// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "subtitles/subtitle_manager.h"
#include "subtitles/subtitle_settings.h"

class CAppSettings;
class CProfileStore;
class QObject;

// A progress report of the online subtitle workers for one of its windows (payload of the window
// message kSubtitleReport).
struct SubtitleReport {
    SubtitleWorkflowHost::Target target;
    int message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    void* object;         // what the report is about (a result, a result list, a provider), or null
    uint32_t search = 0;  // the number of the search that sent it (0: not a search's worker)
};

// The subtitle services' view of the settings: a copy the workers may read while the user
// interface thread changes the application's settings; Sync refreshes it on that thread.
class CAppSubtitleSettings : public MemorySubtitleSettings {
public:
    // `profile` may be null (no "ServiceUrls" then).
    void Sync(const CAppSettings& settings, const CProfileStore* profile);
};

// Delivers the workers' reports to the main frame as sent window messages: 0x8002 and 0x8003 as
// they are (their object as the message's payload, which the message does not own), reports for
// the subtitle windows as kSubtitleReport, notices as kSubtitleNotice.
class CSubtitleWorkflowHost : public SubtitleWorkflowHost {
public:
    explicit CSubtitleWorkflowHost(QObject* frame) : m_frame(frame) {}

    std::intptr_t Send(Target target, int message, std::uintptr_t wParam, std::intptr_t lParam, void* object) override;
    void Detach() override;
    void Notice(const std::string& text) override;

private:
    std::mutex m_lock;  // guards m_frame; held while posting, never while waiting
    QObject* m_frame;
};
