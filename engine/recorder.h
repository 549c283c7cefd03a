#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

// Copies the packets of the streams being played into a new file, without re-encoding.
// Start and Stop run on the user-interface thread, WritePacket on the read thread; the lock
// serialises them, so no packet is written into a file that is being closed.
class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    virtual ~Recorder();

    // Opens a new file in `folder` for the streams of `fed_streams` (the input's indexes of the
    // streams whose packets will be written). False when nothing could be started.
    bool Start(Demuxer* input, const std::string& folder, const std::vector<int>& fed_streams);
    void Stop();
    // A packet of the input; 0 when written or dropped on purpose, -1 when not recorded, else the
    // muxer's error. A failing output (disk full, file gone) ends the recording.
    int WritePacket(const AVPacket* packet);
    // The input jumped (seek, loop): the next packet continues the file's time line.
    void Discontinuity();

    bool Recording() const { return m_muxer.HeaderWritten(); }
    // Path of the file being written, or of the last one.
    std::string Path() const;
    // The error that ended the last recording by itself; 0 when it ended by Stop (or still runs).
    int Failure() const;

    // The container for an input: the first row of the table whose codec a stream has.
    static RecordingContainer ChooseContainer(const AVFormatContext* input);
    // "plm_" + title (nine characters a file name cannot hold replaced by "_") + "_", or
    // "plm_recorded_media_", then the local time and the extension.
    static std::string FileName(const std::string& title, const std::tm& local_time, const char* extension);

private:
    bool AddStreams(const std::vector<int>& fed_streams);
    bool OpenFile(const std::string& folder, const std::string& name, const char* extension);

    Demuxer* m_input = nullptr;  // not owned
    std::unordered_map<int, int> m_stream_map;
    std::vector<int64_t> m_last_dts;  // per output stream, in its time base
    // Per output stream, subtracted from its input times (µs): one value for all streams at the first
    // packet and after each jump of the input; none (AV_NOPTS_VALUE) until then.
    std::vector<int64_t> m_offset_us;
    std::vector<int64_t> m_last_input_us;  // per output stream, the last input dts (µs)
    int64_t m_end_us = 0;                  // end of what was written, on the file's time line
    std::string m_path;
    int m_failure = 0;
    // guards every member above and the muxer
    mutable std::mutex m_lock;
    Muxer m_muxer;
};

}  // namespace MediaPlayer
