// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's search for subtitle files next to the media. The search thread only records what it
// finds; the user-interface thread appends the finds to the track list and opens the chosen file on
// message 106, so the list and the subtitle decoder are never changed under the drawing code.
#include "engine/pelmora_engine.h"
#include "engine/track_name.h"

namespace MediaPlayer {

int PelmoraEngine::FindExternalSubtitles()
{
    SubtitleSearchOptions options;
    options.inputPath = InputAddress();
    options.folders = m_options.subtitle_folders;
    options.extensions = m_options.subtitle_extensions;
    options.mode = m_options.subtitle_search_mode;
    options.preferredLanguages = m_options.preferred_subtitle_languages;
    options.preferExternal = m_options.prefer_external_subtitles;
    SubtitleSearchResult result;
    const int ret =
        MediaPlayer::FindExternalSubtitles(options, m_tracks.CountOfType(kTrackSubtitle) > 0, &m_search_abort, &result);
    if (ret != 0) return ret;
    {
        std::lock_guard lock(m_search_mutex);
        m_search_result = std::move(result);
        m_search_result_ready = true;
    }
    m_messages.Post(kMsgSubtitlesFound);
    return 0;
}

int AppendFoundSubtitles(TrackList& tracks, const SubtitleSearchResult& result, const std::string& track_word)
{
    int chosen_position = -1;
    int entry = 0;
    for (const FoundSubtitleFile& file : result.files) {
        for (const FoundSubtitleStream& s : file.streams) {
            CStreamList track(s.mediaType, s.index);
            track.language = s.language;
            track.title = s.title;
            track.file_path = file.path;
            track.display_name =
                TrackDisplayName(track_word, tracks.CountOfType(s.mediaType) + 1, s.language, s.title, file.path);
            if (entry++ == result.chosenEntry) chosen_position = tracks.Size();
            tracks.Append(track);
        }
    }
    return chosen_position;
}

bool PelmoraEngine::ApplySubtitleSearch()
{
    SubtitleSearchResult result;
    {
        std::lock_guard lock(m_search_mutex);
        if (!m_search_result_ready) return false;
        result = std::move(m_search_result);
        m_search_result_ready = false;
    }
    const int chosen_position = AppendFoundSubtitles(m_tracks, result, m_options.track_word);
    CStreamList chosen;
    return m_tracks.Get(chosen_position, &chosen) && OpenExternalSubtitle(chosen.file_path, chosen_position, -1) == 0;
}

}  // namespace MediaPlayer
