// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace MediaPlayer {

// One output file written through libavformat: a recording or a snapshot image.
class Muxer {
public:
    Muxer() = default;
    Muxer(const Muxer&) = delete;
    Muxer& operator=(const Muxer&) = delete;
    virtual ~Muxer();

    // Allocates the output for a muxer by name, or (without a name) by the file name's extension.
    // True at once when an output exists already.
    bool CreateOutput(const char* muxer_name, const char* file_name = nullptr);
    AVStream* NewStream();
    // Opens the file (when the format needs one) and writes the header; `options` go to the header.
    bool Open(const std::string& path, AVDictionary** options = nullptr);
    int WritePacket(AVPacket* packet);
    // Trailer (when the header was written), file closed, output freed.
    void Close();

    bool HeaderWritten() const { return m_header_written; }
    AVFormatContext* Output() const { return m_output; }

private:
    std::atomic<bool> m_header_written{false};
    AVFormatContext* m_output = nullptr;  // owned
};

}  // namespace MediaPlayer
