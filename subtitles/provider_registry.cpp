// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/provider_registry.h"

#include <algorithm>

#include <re2/re2.h>

#include "subtitles/leading_int.h"
#include "subtitles/subtitle_settings.h"

namespace {

using subtitles_detail::LeadingInt;

}  // namespace

// Each matched record is applied to the first provider of that name, which is then swapped into
// slot record - unnamed, clamped to the last slot. Example: providers A,B,C and records C, X, A: C
// swaps into slot 0 (C,B,A), X counts as unnamed, A goes to slot 2-1=1 (C,A,B).
void ApplyProviderSettings(SubtitleProviderList& providers, const std::string& stored)
{
    // Besides saving work, this keeps providers.size() - 1 below from wrapping around.
    if (providers.empty()) return;
    // RE2: linear in the stored text, however long a value in it is.
    static const RE2 kRecord("<[|]([^|]*?)[|]([^|]*?)[|]([^|]*?)[|]([^|]*?)[|]([^|]*?)[|]>", RE2::Latin1);
    std::size_t record = 0;
    std::size_t unnamed = 0;
    re2::StringPiece rest(stored);
    std::string name, user, password, search, upload;
    // FindAndConsume skips any text that is not a whole record, so a damaged record is passed over
    // without counting as one.
    for (; RE2::FindAndConsume(&rest, kRecord, &name, &user, &password, &search, &upload); ++record) {
        const auto found =
            std::find_if(providers.begin(), providers.end(), [&](const auto& p) { return p && p->Name() == name; });
        if (found == providers.end()) {
            ++unnamed;
            continue;
        }
        SubtitleProvider& provider = **found;
        provider.SetUserName(user);
        provider.SetPassword(password, false);
        provider.SetSearchEnabled(LeadingInt(search) != 0);
        provider.SetUploadEnabled(LeadingInt(upload) != 0);
        const std::size_t target = std::min(record - unnamed, providers.size() - 1);
        std::swap(*found, providers[target]);
    }
}

// Writes the same record layout that ApplyProviderSettings reads, one record per provider in list
// order.
std::string ProviderSettingsText(const SubtitleProviderList& providers)
{
    std::string text;
    for (const auto& p : providers) {
        text += "<|" + p->Name() + "|" + p->UserName() + "|" + p->GetPassword(false) + "|" +
                (p->SearchEnabled() ? "1" : "0") + "|" + (p->UploadEnabled() ? "1" : "0") + "|>";
    }
    return text;
}

void SubtitleProviderRegistry::Register(std::shared_ptr<SubtitleProvider> provider)
{
    m_providers.push_back(std::move(provider));
}

void SubtitleProviderRegistry::Load()
{
    ApplyProviderSettings(m_providers, m_settings.GetString(kSubsSubtitleProviders));
}

void SubtitleProviderRegistry::Save()
{
    m_settings.SetString(kSubsSubtitleProviders, ProviderSettingsText(m_providers));
}

// The first provider with that name, or null when none has it.
std::shared_ptr<SubtitleProvider> SubtitleProviderRegistry::Find(const std::string& name) const
{
    for (const auto& p : m_providers) {
        if (p->Name() == name) return p;
    }
    return nullptr;
}
