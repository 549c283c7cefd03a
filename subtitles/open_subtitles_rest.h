// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

#include "subtitles/subtitle_provider.h"

// The OpenSubtitles service through its current REST API (JSON): an API key of the user's, an
// optional account for more downloads, search by hash and title, a download link per file.
class OpenSubtitlesRest : public SubtitleProvider {
public:
    static constexpr char kName[] = "OpenSubtitles.com";
    static constexpr char kDefaultUrl[] = "https://api.opensubtitles.com/api/v1";

    explicit OpenSubtitlesRest(const SubtitleSettings& settings) : SubtitleProvider(settings) {}

    std::string Name() const override { return kName; }
    std::string HomeUrl() const override { return ServiceBase(); }
    const std::set<std::string>& SupportedLanguages() override;
    bool Supports(int features) const override { return (features & ~(kFeatureCredentials | kFeatureHashSearch)) == 0; }
    int Search(SubtitleInfo& media, const SubtitleResultSink& addResult) override;
    int Download(SubtitleInfo& result) override;
    int LogIn(const std::string& user, const std::string& password) override;
    int LogOut() override;
    int ComputeHash(SubtitleInfo& media) override;
    // Only with an API key.
    bool Available() const override { return !ApiKey().empty(); }

    // The configured base address ("ServiceUrls" or the built-in one).
    std::string ServiceBase() const;

private:
    struct Answer {
        bool ok = false;  // the transfer completed
        long status = 0;
        std::string body;
    };
    // One request to the service, waiting as told when it answers 429 (once, never in a loop).
    Answer Request(const std::string& method, const std::string& path, const std::string& body);
    std::string ApiKey() const;
    // Where requests go: the host the login named, or the configured base.
    std::string RequestBase() const;

    std::string m_token;    // guarded by SessionLock()
    std::string m_baseUrl;  // from the login's "base_url"; guarded by SessionLock()
};

// The search query: lower-case names and values sorted by name, as the service wants them.
std::string RestSearchQuery(const SubtitleInfo& media, const std::vector<std::string>& languages);
