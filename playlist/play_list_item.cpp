// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/play_list_item.h"

#include "playlist/formats/uri_util.h"

// Copies the flags and numbers, moves the strings, then resets the source, so a moved-from item
// matches the header's promise of an empty, default item.
CPlayListItem::CPlayListItem(CPlayListItem&& other) noexcept
    : m_current(other.m_current),
      m_metadataRead(other.m_metadataRead),
      m_missing(other.m_missing),
      m_trackNumber(other.m_trackNumber),
      m_duration(other.m_duration),
      m_title(std::move(other.m_title)),
      m_artist(std::move(other.m_artist)),
      m_album(std::move(other.m_album)),
      m_genre(std::move(other.m_genre)),
      m_location(std::move(other.m_location)),
      m_description(std::move(other.m_description))
{
    // Assigning a temporary default item clears the flags, zeroes track number and duration and
    // empties every string, instead of leaving moved-from strings in an unspecified state.
    other = CPlayListItem();
}

CPlayListItem& CPlayListItem::operator=(CPlayListItem&& other) noexcept
{
    // Without this check, the clearing below would wipe the item's own fields on a self-move.
    if (this == &other) return *this;
    m_current = other.m_current;
    m_metadataRead = other.m_metadataRead;
    m_missing = other.m_missing;
    m_trackNumber = other.m_trackNumber;
    m_duration = other.m_duration;
    m_title = std::move(other.m_title);
    m_artist = std::move(other.m_artist);
    m_album = std::move(other.m_album);
    m_genre = std::move(other.m_genre);
    m_location = std::move(other.m_location);
    m_description = std::move(other.m_description);
    // Same reset as the move constructor, done field by field: flags false, numbers zero, strings
    // empty.
    other.m_current = other.m_metadataRead = other.m_missing = false;
    other.m_trackNumber = 0;
    other.m_duration = 0;
    other.m_title.clear();
    other.m_artist.clear();
    other.m_album.clear();
    other.m_genre.clear();
    other.m_location.clear();
    other.m_description.clear();
    return *this;
}

CPlayListItem CPlayListItem::ForLocation(const std::string& location)
{
    CPlayListItem item;
    item.m_location = location;
    // A URL keeps the whole address as title; a path takes the part after the last '/', e.g.
    // "/music/a.mp3" gives "a.mp3", and a path without '/' is its own title.
    if (playlistParser_::IsUrl(location)) {
        item.m_title = location;
    } else {
        const size_t slash = location.find_last_of('/');
        item.m_title = slash == std::string::npos ? location : location.substr(slash + 1);
    }
    return item;
}

// Copies the same eight fields as ToEntry; the current, missing and metadata-read flags are not
// carried, so they start false.
CPlayListItem CPlayListItem::FromEntry(const playlistParser_::PlaylistEntry& entry)
{
    CPlayListItem item;
    item.m_location = entry.location;
    item.m_title = entry.title;
    item.m_artist = entry.artist;
    item.m_album = entry.album;
    item.m_genre = entry.genre;
    item.m_description = entry.description;
    item.m_duration = entry.duration;
    item.m_trackNumber = entry.trackNumber;
    return item;
}

playlistParser_::PlaylistEntry CPlayListItem::ToEntry() const
{
    playlistParser_::PlaylistEntry e;
    e.location = m_location;
    e.title = m_title;
    e.artist = m_artist;
    e.album = m_album;
    e.genre = m_genre;
    e.description = m_description;
    e.duration = m_duration;
    e.trackNumber = m_trackNumber;
    return e;
}
