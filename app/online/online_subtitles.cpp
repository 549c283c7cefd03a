// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/online/online_subtitles.h"

#include <memory>

#include <QCoreApplication>
#include <QThread>

#include "app/settings/app_settings.h"
#include "engine/language_table.h"
#include "platform/language.h"
#include "platform/profile_store.h"
#include "platform/window_message.h"
#include "subtitles/open_subtitles.h"
#include "subtitles/open_subtitles_rest.h"

namespace {

// The services whose addresses "ServiceUrls" may name.
const char* const kServiceNames[] = {OpenSubtitles::kName, OpenSubtitlesRest::kName, "SubDB", "podnapisi",
                                     "turkcealtyazi"};

// Looks up the language's two-letter ISO name in the player's language table and returns the first
// row's three-letter code that matches it. The result is empty when the name is empty or no row
// matches.
std::string ThreeLetter(Language::LangId id)
{
    const std::string two = Language::IsoName(id).toStdString();
    for (const MediaPlayer::LanguageEntry& entry : MediaPlayer::LanguageTable()) {
        if (!two.empty() && two == entry.iso639_1) return entry.iso639_2;
    }
    return {};
}

}  // namespace

void CAppSubtitleSettings::Sync(const CAppSettings& s, const CProfileStore* profile)
{
    // Every setting is stored as a string. The hearing-impaired preference goes through
    // std::to_string, so a value of 1 is stored as "1".
    SetString(kLanguagePreferenceSubs, s.LanguagePreferenceSubs.toStdString());
    SetString(kPreferHearingImpairedSubs, std::to_string(s.PreferHearingImpairedSubs));
    SetString(kSubsSubtitleProviders, s.SubsSubtitleProviders.toStdString());
    SetString(kSubsRestApiKey, s.SubsRestApiKey.toStdString());
    const std::vector<Language::LangId> languages = Language::UserCandidates();
    // The first candidate is stored as the user's language and the last as the system's. With one
    // candidate both keys get the same code, and with none both are empty.
    SetString(kUserLanguage3, languages.empty() ? std::string() : ThreeLetter(languages.front()));
    SetString(kSystemLanguage3, languages.empty() ? std::string() : ThreeLetter(languages.back()));
    if (!profile) return;
    // Each listed service gets the key made of the section name, "/" and the service name, holding
    // the trimmed profile value. Addresses for names outside kServiceNames are never copied.
    for (const char* name : kServiceNames) {
        SetString(std::string(kServiceUrlsSection) + "/" + name,
                  profile->GetProfileString(QString::fromLatin1(kServiceUrlsSection), QString::fromUtf8(name))
                      .trimmed()
                      .toStdString());
    }
}

std::intptr_t CSubtitleWorkflowHost::Send(Target target, int message, std::uintptr_t wParam, std::intptr_t lParam,
                                          void* object)
{
    // Reports for the main frame keep their own message number and pass the caller's object
    // through unchanged. Any other target is wrapped in a SubtitleReport that also carries
    // ReportingSearch().
    int windowMessage = message;
    // The sender waits until the message is handled, so its object outlives it.
    std::shared_ptr<void> payload(object, [](void*) {});
    if (target != kMainFrame) {
        windowMessage = WindowMessages::kSubtitleReport;
        payload = std::make_shared<SubtitleReport>(
            SubtitleReport{target, message, wParam, lParam, object, ReportingSearch()});
    }
    std::shared_ptr<CWindowMessage::Reply> reply;
    {
        std::lock_guard lock(m_lock);
        // Once Detach has run, the report is dropped and the worker gets 0.
        if (!m_frame) return 0;
        // On the frame's own thread the message is handled at once. Posting it and then waiting
        // would block the very loop that has to handle it.
        if (m_frame->thread() == QThread::currentThread())
            return SendWindowMessage(m_frame, windowMessage, wParam, lParam, std::move(payload));
        reply = PostWindowMessageForReply(m_frame, windowMessage, wParam, lParam, std::move(payload));
    }
    // The wait happens after the lock is released, so Detach and Notice can run meanwhile. Detach
    // removing the posted message is what ends this wait.
    return WaitForWindowMessageReply(reply);
}

void CSubtitleWorkflowHost::Detach()
{
    std::lock_guard lock(m_lock);
    if (!m_frame) return;
    // Dropping the queued reports answers the workers waiting for them.
    for (const int message : {WindowMessages::kSubtitleDownloaded, WindowMessages::kUploadRequest,
                              WindowMessages::kSubtitleReport, WindowMessages::kSubtitleNotice})
        QCoreApplication::removePostedEvents(m_frame, CWindowMessage::TypeOf(message));
    // From here on Send returns 0 and Notice drops its text.
    m_frame = nullptr;
}

void CSubtitleWorkflowHost::Notice(const std::string& text)
{
    std::lock_guard lock(m_lock);
    // Notice only posts and never waits. The text is copied into a shared QString, so the caller's
    // string need not outlive the message.
    if (m_frame)
        PostWindowMessage(m_frame, WindowMessages::kSubtitleNotice, 0, 0,
                          std::make_shared<QString>(QString::fromStdString(text)));
}
