// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <string>

#include "net/rpc_value.h"
#include "subtitles/subtitle_provider.h"

class RpcClient;

// The OpenSubtitles service over XML-RPC: accounts (anonymous use allowed), search by the 64-bit
// hash and the file size, Base64 payloads, uploads.
class OpenSubtitles : public SubtitleProvider {
public:
    static constexpr char kName[] = "OpenSubtitles";
    static constexpr char kDefaultEndpoint[] = "https://api.opensubtitles.org:443/xml-rpc";

    explicit OpenSubtitles(const SubtitleSettings& settings);

    std::string Name() const override { return kName; }
    std::string HomeUrl() const override { return Endpoint(); }
    const std::set<std::string>& SupportedLanguages() override;
    bool Supports(int features) const override
    {
        return (features & ~(kFeatureCredentials | kFeatureHashSearch | kFeatureUpload)) == 0;
    }
    int Search(SubtitleInfo& media, const SubtitleResultSink& addResult) override;
    int Download(SubtitleInfo& result) override;
    void Reset() override;
    bool NeedsLogin() override;
    int LogIn(const std::string& user, const std::string& password) override;
    int LogOut() override;
    int ComputeHash(SubtitleInfo& media) override;
    int Upload(SubtitleInfo& subtitle) override;

    // The endpoint: the "ServiceUrls" setting of this service, or the built-in address.
    std::string Endpoint() const;

private:
    // One remote call with the calling worker's abort flag; false on a transport error or a fault.
    bool Call(const std::string& method, const RpcValue& params, RpcValue& reply) const;
    RpcValue Token() const;
    // Step 3 of an upload: the IMDb number of the media, "" when none is found; throws nothing,
    // returns kSubtitleFailed or kSubtitleAborted through `status` when a call fails or is aborted.
    std::string FindImdbId(const SubtitleInfo& info, const RpcValue& tryData, int& status) const;

    RpcValue m_token;  // nil until the first login; guarded by SessionLock()
};

// Reads "MovieName": a quoted series name followed by a blank and the episode name gives both,
// anything else is the title alone.
void SplitMovieName(const std::string& movieName, std::string& title, std::string& episodeTitle);

// A hash check's "MovieName" (the series name of a quoted series, else the whole name) compared with
// the media's title, "&" read as "and" and case ignored.
bool MovieNameMatches(const std::string& movieName, const std::string& mediaTitle);

// An IMDb search's "Name (year)" compared with the media's title, and with its year when known (> 0).
bool ImdbTitleMatches(const std::string& imdbTitle, const std::string& mediaTitle, int mediaYear);
