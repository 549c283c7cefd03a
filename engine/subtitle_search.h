// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace MediaPlayer {

class TrackList;

// What the search for subtitle files next to a local video needs from the engine's options.
struct SubtitleSearchOptions {
    std::string inputPath;                           // the media file, UTF-8
    std::string folders = "./,./Subtitles,./Subs";   // comma-separated, relative to the media
    std::string extensions = "srt,ass,ssa,idx,sub";  // comma-separated
    int mode = 1;  // 0 none, 1 every subtitle file, 2 path resembles the media name, 3 name contains it
    std::string preferredLanguages;  // comma-separated codes or names
    bool preferExternal = true;
};

// One stream of a probed subtitle file, as the track list needs it.
struct FoundSubtitleStream {
    int index = -1;      // stream index within the file
    int mediaType = -1;  // 0 video, 1 audio, 3 subtitle
    std::string language;
    std::string title;
};

struct FoundSubtitleFile {
    std::string path;
    std::vector<FoundSubtitleStream> streams;  // every video, audio and subtitle stream, in order
};

// What a finished search found. The engine appends the files' streams to its track list on the
// user-interface thread, in this order, and opens the chosen one there.
struct SubtitleSearchResult {
    std::vector<FoundSubtitleFile> files;
    int chosenFile = -1;   // index into files, or -1
    int chosenEntry = -1;  // index among all appended track entries of the files, or -1
};

// The folder of a path and its stem (name without folder and last extension).
std::string FolderOf(std::string_view path);
std::string StemOf(std::string_view path);

// The folders to search, in order: each comma-separated text joined to the media folder and made
// absolute; "\" in a stored text reads as "/" (".\Subs" is "./Subs").
std::vector<std::string> SearchFolders(const SubtitleSearchOptions& options);

// The file passes the extension test and the search mode's name test.
bool IsCandidate(const SubtitleSearchOptions& options, std::string_view filePath);

// Lists the candidate files of the folders (not recursive; each folder in name order). Returns 0,
// 1 when `abort` was set, -1 on a file-system error (logged).
int ScanSubtitleFolders(const SubtitleSearchOptions& options, const std::atomic<bool>* abort,
                        std::vector<std::string>* candidates);

// Opens a file as an input and checks that its best subtitle stream has a decoder that opens.
// Fills the file's streams; false for unreadable or non-subtitle files.
bool ProbeSubtitleFile(const std::string& path, FoundSubtitleFile* found);

// The best of the track entries' file paths (one per entry, in list order) for the media stem:
// same season and episode, same disc, first preferred language, same name. Returns the index or -1;
// -2 when `abort` was set.
int ChooseSubtitleEntry(std::string_view mediaStem, const std::vector<std::string>& entryPaths,
                        std::string_view preferredLanguages, const std::atomic<bool>* abort);

// The whole search: scan, probe, choose. `hadSubtitleTracks` tells whether the media itself has
// subtitle tracks. Returns 0 done, 1 aborted, -1 failed (empty folder or extension list, or a
// file-system error).
int FindExternalSubtitles(const SubtitleSearchOptions& options, bool hadSubtitleTracks, const std::atomic<bool>* abort,
                          SubtitleSearchResult* result);

// Appends the found files' streams to a track list, named as the list names them; returns the list
// position of the chosen entry, or -1.
int AppendFoundSubtitles(TrackList& tracks, const SubtitleSearchResult& result, const std::string& track_word);

}  // namespace MediaPlayer
