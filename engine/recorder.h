// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cmath>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "engine/input_overview.h"
#include "media/muxer.h"

struct AVFormatContext;
struct AVPacket;

namespace MediaPlayer {

class Demuxer;

// The container a recording goes into.
struct RecordingContainer {
    const char* muxer = nullptr;
    const char* extension = nullptr;
};

// Copies the packets of an input's streams into a new file, without re-encoding.
// Start and Stop run on the user-interface thread, WritePacket and WriteDue on the read thread; the
// lock serialises them, so no packet is written into a file that is being closed.
//
// The read thread reads ahead of what is on screen: packets wait in the recorder until playback
// reaches them (WriteDue), so a recording ends at the picture on screen (Stop's time). A recording
// may also wait for the next jump of the input (the seek that takes reading back to the picture on
// screen) and then begins at the first key frame of its video.
class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    virtual ~Recorder();

    // Opens a new file in `folder` for the streams of `fed_streams` (the input's indexes of the
    // streams whose packets will be written). False when nothing could be started.
    // `overview` describes the input's streams (the user-interface thread must not read the input's
    // own arrays, which the read thread may move). `await_jump`: packets count only from the next
    // Discontinuity on. A recording that runs already ends at `until` (input seconds; NaN: with all it
    // holds); what it held beyond goes on into the new file unless the new one awaits a jump.
    bool Start(Demuxer* input, const InputOverview& overview, const std::string& folder,
               const std::vector<int>& fed_streams, bool await_jump = false, double until = NAN);
    // Ends the file with the packets up to `until` (input seconds; NaN: all it holds).
    void Stop(double until = NAN);
    // A packet of the input, held until WriteDue reaches it; 0 when taken or dropped on purpose, -1
    // when not recorded.
    int WritePacket(const AVPacket* packet);
    // Writes the held packets up to `until` (input seconds, playback's position); 0 or the muxer's
    // error. A failing output (disk full, file gone) ends the recording.
    int WriteDue(double until);
    // The input jumped (seek, loop): the next packet continues the file's time line. `same_place`:
    // reading went back only to pick up where playback is (a track switch): what the file holds
    // already is not written again, and its time line goes on unbroken.
    void Discontinuity(bool same_place = false);
    // Whether packets of the input's stream go into the file.
    bool Records(int stream_index) const;

    bool Recording() const { return m_muxer.HeaderWritten(); }
    // Path of the file being written, or of the last one.
    std::string Path() const;
    // The error that ended the last recording by itself; 0 when it ended by Stop (or still runs).
    int Failure() const;

    // The container for an input: the first row of the table whose codec a stream has.
    static RecordingContainer ChooseContainer(const InputOverview& input);
    static RecordingContainer ChooseContainer(const AVFormatContext* input);
    // "plm_" + title (nine characters a file name cannot hold replaced by "_") + "_", or
    // "plm_recorded_media_", then the local time and the extension.
    static std::string FileName(const std::string& title, const std::tm& local_time, const char* extension);

private:
    bool AddStreams(const InputOverview& input, const std::vector<int>& fed_streams);
    bool OpenFile(const std::string& folder, const std::string& name, const char* extension);
    // Under the lock: writes held packets up to `until` (NaN: all); then Close.
    int WriteHeld(double until);
    void CloseFile(double until);
    void ClearHeld();
    void DropHeldBeforeKey();
    int Mux(AVPacket* packet);

    // What a recorded input stream's packets need: copied from the overview at the start, so packets
    // are timed without reading the input's own arrays.
    struct InputStream {
        AVRational time_base;
        int media_type;
        int output_index;
    };
    const InputStream* Recorded(int input_index) const;

    Demuxer* m_input = nullptr;  // not owned
    std::unordered_map<int, InputStream> m_stream_map;
    std::vector<int64_t> m_last_dts;  // per output stream, in its time base
    // Per output stream, subtracted from its input times (µs): one value for all streams at the first
    // packet and after each jump of the input; none (AV_NOPTS_VALUE) until then.
    std::vector<int64_t> m_offset_us;
    std::vector<int64_t> m_last_input_us;  // per output stream, the last input dts (µs)
    std::vector<int64_t> m_skip_until_us;  // per output stream, input times up to this are in the file
    int64_t m_end_us = 0;                  // end of what was written, on the file's time line
    std::deque<AVPacket*> m_held;          // owned: read, not yet played
    bool m_awaiting_jump = false;
    bool m_awaiting_key = false;  // the first packet of a video stream is a key frame
    std::string m_path;
    int m_failure = 0;
    // guards every member above and the muxer
    mutable std::mutex m_lock;
    Muxer m_muxer;
};

}  // namespace MediaPlayer
