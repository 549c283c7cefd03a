// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <mutex>
#include <string>

// The settings the subtitle services read and write, seen without the application's settings store.
// The application implements it over its settings; workers read it, so implementations must allow
// reads from several threads.
class SubtitleSettings {
public:
    virtual ~SubtitleSettings() = default;
    // The stored text of `key`, or its default when it was never stored.
    virtual std::string GetString(const std::string& key) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;

    // A value that is not a decimal integer gives `defaultValue`.
    int GetInt(const std::string& key, int defaultValue) const;
};

inline constexpr char kSubsSubtitleProviders[] = "SubsSubtitleProviders";
inline constexpr char kLanguagePreferenceSubs[] = "LanguagePreferenceSubs";
inline constexpr char kPreferHearingImpairedSubs[] = "PreferHearingImpairedSubs";
// "ServiceUrls" + "/" + a provider's Name: its base address ("" or absent: the built-in one).
inline constexpr char kServiceUrlsSection[] = "ServiceUrls";
// The interface languages (ISO 639-2) that stand in for an empty "LanguagePreferenceSubs".
inline constexpr char kUserLanguage3[] = "UserLanguage3";
inline constexpr char kSystemLanguage3[] = "SystemLanguage3";
// The OpenSubtitles.com API key, in the stored (encrypted) form of the passwords.
inline constexpr char kSubsRestApiKey[] = "SubsRestApiKey";
inline constexpr char kDefaultSubtitleProviders[] =
    "<|OpenSubtitles|||1|1|><|podnapisi|||0|0|><|SubDB|||0|1|><|turkcealtyazi|||0|0|>";

// The base address of a service: its "ServiceUrls" entry, or `builtIn` when that is absent or empty.
std::string ServiceUrl(const SubtitleSettings& settings, const std::string& name, const std::string& builtIn);

// Settings held in memory (tests, tools), starting from the defaults of the keys above.
class MemorySubtitleSettings : public SubtitleSettings {
public:
    MemorySubtitleSettings();
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;

private:
    mutable std::mutex m_lock;  // guards m_values
    std::map<std::string, std::string> m_values;
};
