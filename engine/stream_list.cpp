// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/stream_list.h"

#include "engine/track_name.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

namespace {

// Live entry counts per track type, shared by every CStreamList in the process, copies held
// outside a TrackList included; the slots come from CounterSlot.
std::atomic<int> g_counts[4];

// Maps kTrackVideo, kTrackAudio and kTrackSubtitle to slots 0, 1 and 2; any other type, including
// the -1 of a default-constructed or moved-from entry, gives -1 and is never counted.
int CounterSlot(int media_type)
{
    switch (media_type) {
        case kTrackVideo:
            return 0;
        case kTrackAudio:
            return 1;
        case kTrackSubtitle:
            return 2;
        default:
            return -1;
    }
}

// Returns the stream's metadata value for the key, or an empty string when the tag is absent or
// has no value.
std::string Tag(const AVStream* stream, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, key, nullptr, 0);
    return entry && entry->value ? entry->value : "";
}

}  // namespace

void CStreamList::Adjust(int media_type, int delta)
{
    int slot = CounterSlot(media_type);
    // Types without a slot are ignored, so entries whose media_type is -1 leave every count alone.
    if (slot >= 0) g_counts[slot] += delta;
}

int CStreamList::Count(int media_type)
{
    int slot = CounterSlot(media_type);
    return slot >= 0 ? g_counts[slot].load() : 0;
}

// Apart from copy assignment, this is the only place a count is raised; the default constructor
// leaves media_type at -1.
CStreamList::CStreamList(int type, int index) : stream_index(index), media_type(type)
{
    Adjust(media_type, 1);
}

// Goes through copy assignment: media_type is still -1 here, so Assign's decrement does nothing
// and only the +1 for the copied type counts.
CStreamList::CStreamList(const CStreamList& other)
{
    *this = other;
}

// Goes through move assignment, so the source's count passes to this entry instead of being
// raised.
CStreamList::CStreamList(CStreamList&& other) noexcept
{
    *this = std::move(other);
}

template <typename Other>
void CStreamList::Assign(Other&& other)
{
    // Releases the count of this entry's old type before taking the other's type; the caller
    // decides whether the new type gains one.
    Adjust(media_type, -1);
    stream_index = other.stream_index;
    width = other.width;
    height = other.height;
    sample_rate = other.sample_rate;
    channels = other.channels;
    pixel_format = other.pixel_format;
    frame_rate = other.frame_rate;
    media_type = other.media_type;
    // An rvalue source has its strings moved, an lvalue source has them copied.
    language = std::forward<Other>(other).language;
    codec_name = std::forward<Other>(other).codec_name;
    display_name = std::forward<Other>(other).display_name;
    title = std::forward<Other>(other).title;
    file_path = std::forward<Other>(other).file_path;
}

CStreamList& CStreamList::operator=(const CStreamList& other)
{
    if (this == &other) return *this;
    Assign(other);
    Adjust(media_type, 1);
    return *this;
}

CStreamList& CStreamList::operator=(CStreamList&& other) noexcept
{
    if (this == &other) return *this;
    Assign(std::move(other));
    // With the source set to -1 its destructor decrements nothing, so one moved entry keeps
    // exactly one count.
    other.media_type = -1;  // NOLINT(bugprone-use-after-move): the count moves with the entry
    return *this;
}

CStreamList::~CStreamList()
{
    Adjust(media_type, -1);
}

void TrackList::AddTracks(AVFormatContext* context, const std::string& file_path, const std::string& track_word)
{
    if (!context) return;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        stream->discard = AVDISCARD_ALL;  // only opened streams are read
        int type = stream->codecpar->codec_type;
        // Attachments, data and other streams get no entry, so list positions and stream indexes
        // can differ.
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
        CStreamList entry(type, static_cast<int>(i));
        // The rate is set only when numerator and denominator are both nonzero; otherwise
        // frame_rate stays 0.
        if (type == AVMEDIA_TYPE_VIDEO && stream->avg_frame_rate.num && stream->avg_frame_rate.den)
            entry.frame_rate = av_q2d(stream->avg_frame_rate);
        entry.language = Tag(stream, "language");
        entry.title = Tag(stream, "title");
        // Numbered within its type in this list (copies held elsewhere must not shift the numbers).
        entry.display_name =
            TrackDisplayName(track_word, CountOfType(type) + 1, entry.language, entry.title, file_path);
        // An empty path marks a main-input entry, which FindMainStream relies on.
        entry.file_path = file_path;
        // Append stores a copy under the lock; the local entry's count goes when it leaves scope.
        // With one audio entry already listed, the next audio stream gets number 2.
        Append(entry);
    }
}

void TrackList::Truncate(int size)
{
    std::lock_guard lock(m_mutex);
    // A negative size, or one at or past the current size, changes nothing.
    if (size >= 0 && size < static_cast<int>(m_entries.size())) m_entries.resize(size);
}

void TrackList::Append(const CStreamList& entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

int TrackList::CountOfType(int media_type) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& entry : m_entries) n += entry.media_type == media_type;
    return n;
}

int TrackList::Size() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

bool TrackList::Get(int position, CStreamList* entry) const
{
    std::lock_guard lock(m_mutex);
    // Out of range returns false and leaves *entry untouched.
    if (position < 0 || position >= static_cast<int>(m_entries.size())) return false;
    *entry = m_entries[position];
    return true;
}

std::vector<CStreamList> TrackList::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so callers can walk it without holding the lock.
    return m_entries;
}

int TrackList::FindMainStream(int stream_index) const
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].file_path.empty() && m_entries[i].stream_index == stream_index) return static_cast<int>(i);
    return -1;
}

}  // namespace MediaPlayer
