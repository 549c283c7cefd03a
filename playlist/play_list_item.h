// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "playlist/formats/playlist_entry.h"

// One playlist entry. Texts are UTF-8 here (the widgets convert for display).
class CPlayListItem {
public:
    CPlayListItem() = default;
    CPlayListItem(const CPlayListItem&) = default;
    CPlayListItem& operator=(const CPlayListItem&) = default;
    // Moving leaves the source empty, as a default-constructed item.
    CPlayListItem(CPlayListItem&& other) noexcept;
    CPlayListItem& operator=(CPlayListItem&& other) noexcept;
    virtual ~CPlayListItem() = default;

    // An entry with location = path or address and title = its file name (or the address).
    static CPlayListItem ForLocation(const std::string& location);
    static CPlayListItem FromEntry(const playlistParser_::PlaylistEntry& entry);
    playlistParser_::PlaylistEntry ToEntry() const;

    bool IsCurrent() const { return m_current; }
    void SetCurrent(bool on) { m_current = on; }
    // A local file that was not found when it was to play (the row is greyed).
    bool IsMissing() const { return m_missing; }
    void SetMissing(bool on) { m_missing = on; }
    bool IsMetadataRead() const { return m_metadataRead; }
    void SetMetadataRead(bool on) { m_metadataRead = on; }

    int32_t TrackNumber() const { return m_trackNumber; }
    int64_t Duration() const { return m_duration; }  // microseconds, 0 when unknown
    const std::string& Title() const { return m_title; }
    const std::string& Artist() const { return m_artist; }
    const std::string& Album() const { return m_album; }
    const std::string& Genre() const { return m_genre; }
    const std::string& Location() const { return m_location; }
    const std::string& Description() const { return m_description; }

    void SetTrackNumber(int32_t n) { m_trackNumber = n; }
    void SetDuration(int64_t us) { m_duration = us; }
    void SetTitle(std::string s) { m_title = std::move(s); }
    void SetArtist(std::string s) { m_artist = std::move(s); }
    void SetAlbum(std::string s) { m_album = std::move(s); }
    void SetGenre(std::string s) { m_genre = std::move(s); }
    void SetLocation(std::string s) { m_location = std::move(s); }
    void SetDescription(std::string s) { m_description = std::move(s); }

private:
    bool m_current = false;       // the entry that is playing or was last started
    bool m_metadataRead = false;  // the metadata scan has visited it
    bool m_missing = false;
    int32_t m_trackNumber = 0;
    int64_t m_duration = 0;
    std::string m_title;
    std::string m_artist;
    std::string m_album;
    std::string m_genre;
    std::string m_location;
    std::string m_description;
};
