// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

#include "subtitles/subtitle_provider.h"

// The turkcealtyazi site: its search and title pages are read for fixed markers; a download is a
// form posted with the hidden fields of the subtitle's page.
class TurkceAltyazi : public SubtitleProvider {
public:
    static constexpr char kName[] = "turkcealtyazi";
    static constexpr char kDefaultEndpoint[] = "https://turkcealtyazi.org";

    explicit TurkceAltyazi(const SubtitleSettings& settings) : SubtitleProvider(settings) {}

    std::string Name() const override { return kName; }
    std::string HomeUrl() const override;
    const std::set<std::string>& SupportedLanguages() override;
    bool Supports(int features) const override { return features == 0; }
    int Search(SubtitleInfo& media, const SubtitleResultSink& addResult) override;
    int Download(SubtitleInfo& result) override;
};
