#include "subtitles/provider_registry.h"

#include <algorithm>
#include <regex>

#include "subtitles/leading_int.h"
#include "subtitles/subtitle_settings.h"

namespace {

using subtitles_detail::LeadingInt;

}  // namespace

void ApplyProviderSettings(SubtitleProviderList& providers, const std::string& stored)
{
    if (providers.empty()) return;
    static const std::regex kRecord("<[|]([^|]*?)[|]([^|]*?)[|]([^|]*?)[|]([^|]*?)[|]([^|]*?)[|]>",
                                    std::regex::ECMAScript | std::regex::optimize);
    std::size_t record = 0;
    std::size_t unnamed = 0;
    for (auto it = std::sregex_iterator(stored.begin(), stored.end(), kRecord); it != std::sregex_iterator();
         ++it, ++record) {
        const std::smatch& m = *it;
        const auto found = std::find_if(providers.begin(), providers.end(),
                                        [&](const auto& p) { return p && p->Name() == m[1].str(); });
        if (found == providers.end()) {
            ++unnamed;
            continue;
        }
        SubtitleProvider& provider = **found;
        provider.SetUserName(m[2].str());
        provider.SetPassword(m[3].str(), false);
        provider.SetSearchEnabled(LeadingInt(m[4].str()) != 0);
        provider.SetUploadEnabled(LeadingInt(m[5].str()) != 0);
        const std::size_t target = std::min(record - unnamed, providers.size() - 1);
        std::swap(*found, providers[target]);
    }
}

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

std::shared_ptr<SubtitleProvider> SubtitleProviderRegistry::Find(const std::string& name) const
{
    for (const auto& p : m_providers) {
        if (p->Name() == name) return p;
    }
    return nullptr;
}
