// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <set>
#include <string>

#include "subtitles/subtitle_provider.h"

// The podnapisi service: a title search that answers in XML, page by page, and archive downloads.
class Podnapisi : public SubtitleProvider {
public:
    static constexpr char kName[] = "podnapisi";
    static constexpr char kDefaultEndpoint[] = "https://www.podnapisi.net";
    // Pages read of one search at most: the answer's own page count is not trusted.
    static constexpr int kMaxPages = 20;

    explicit Podnapisi(const SubtitleSettings& settings) : SubtitleProvider(settings) {}

    std::string Name() const override { return kName; }
    std::string HomeUrl() const override;
    const std::set<std::string>& SupportedLanguages() override;
    bool Supports(int features) const override { return features == 0; }
    int Search(SubtitleInfo& media, const SubtitleResultSink& addResult) override;
    int Download(SubtitleInfo& result) override;
    int ComputeHash(SubtitleInfo& media) override;

    // The two-letter code of a service language number; "" for numbers the table does not cover.
    static std::string LanguageCode(int serviceNumber);
    // The search address of `page` (from 1) for the media.
    std::string SearchUrl(const SubtitleInfo& media, int page) const;
};
