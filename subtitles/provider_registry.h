// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "subtitles/subtitle_provider.h"

class SubtitleSettings;

using SubtitleProviderList = std::vector<std::shared_ptr<SubtitleProvider>>;

// Applies the stored records ("<|name|user|password|search|upload|>" each) to the providers: each
// named provider takes its credentials and switches and moves to the record's place, so the stored
// order becomes the list order; records naming no provider are skipped without shifting the others.
void ApplyProviderSettings(SubtitleProviderList& providers, const std::string& stored);

// The stored form of the providers in list order (passwords in their encrypted form).
std::string ProviderSettingsText(const SubtitleProviderList& providers);

// The services in the user's order with their credentials and switches, kept in the settings.
class SubtitleProviderRegistry {
public:
    explicit SubtitleProviderRegistry(SubtitleSettings& settings) : m_settings(settings) {}

    // Adds a provider at the end; the services are registered in their built-in order.
    void Register(std::shared_ptr<SubtitleProvider> provider);
    // Reads "SubsSubtitleProviders" and applies it.
    void Load();
    // Writes the list back into "SubsSubtitleProviders".
    void Save();

    const SubtitleProviderList& Providers() const { return m_providers; }
    std::shared_ptr<SubtitleProvider> Find(const std::string& name) const;
    SubtitleSettings& Settings() const { return m_settings; }

private:
    SubtitleSettings& m_settings;
    SubtitleProviderList m_providers;
};
