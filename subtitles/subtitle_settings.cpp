// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_settings.h"

#include <charconv>

// from_chars must use up the whole text: "12" gives 12 and "-3" gives -3, while "12x", " 12", ""
// or a number past the range of int give defaultValue.
int SubtitleSettings::GetInt(const std::string& key, int defaultValue) const
{
    const std::string text = GetString(key);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

// The key is "ServiceUrls/" followed by the name, e.g. "ServiceUrls/podnapisi". An empty stored
// value counts as absent.
std::string ServiceUrl(const SubtitleSettings& settings, const std::string& name, const std::string& builtIn)
{
    std::string url = settings.GetString(std::string(kServiceUrlsSection) + "/" + name);
    return url.empty() ? builtIn : url;
}

// Only these three keys start with values; any other key reads as "" until it is set.
MemorySubtitleSettings::MemorySubtitleSettings()
    : m_values{{kSubsSubtitleProviders, kDefaultSubtitleProviders},
               {kLanguagePreferenceSubs, ""},
               {kPreferHearingImpairedSubs, "0"}}
{}

// A copy is returned while the lock is held, so the caller's string stays valid when another
// thread later sets the key.
std::string MemorySubtitleSettings::GetString(const std::string& key) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

void MemorySubtitleSettings::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_lock);
    m_values[key] = value;
}
