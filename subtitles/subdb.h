// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

#include "subtitles/subtitle_provider.h"

// The SubDB service: a plain HTTP API keyed by its own media hash; language list, search by hash,
// download per language and uploads.
class SubDB : public SubtitleProvider {
public:
    static constexpr char kName[] = "SubDB";
    static constexpr char kDefaultEndpoint[] = "http://api.thesubdb.com";
    static constexpr char kHomePage[] = "https://pelmora.example/";

    explicit SubDB(const SubtitleSettings& settings) : SubtitleProvider(settings) {}

    std::string Name() const override { return kName; }
    std::string HomeUrl() const override;
    const std::set<std::string>& SupportedLanguages() override;
    bool Supports(int features) const override { return (features & ~(kFeatureHashSearch | kFeatureUpload)) == 0; }
    int Search(SubtitleInfo& media, const SubtitleResultSink& addResult) override;
    int Download(SubtitleInfo& result) override;
    int ComputeHash(SubtitleInfo& media) override;
    int Upload(SubtitleInfo& subtitle) override;
    std::string UserAgent() const override;

    // The language set from the service, not cached (SupportedLanguages keeps the first one).
    void FetchLanguages(std::set<std::string>& set);
};
