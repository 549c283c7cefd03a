// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/muxer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

Muxer::~Muxer()
{
    Close();
}

bool Muxer::CreateOutput(const char* muxer_name, const char* file_name)
{
    // Idempotent: a second call ignores its arguments and keeps the existing output.
    if (m_output) return true;
    // Checks both the return code and the pointer, and leaves m_output null on failure so that
    // later calls see no output.
    if (avformat_alloc_output_context2(&m_output, nullptr, muxer_name, file_name) < 0 || !m_output) {
        av_log(nullptr, AV_LOG_ERROR, "Could not create output context!\n");
        m_output = nullptr;
        return false;
    }
    return true;
}

AVStream* Muxer::NewStream()
{
    AVStream* stream = m_output ? avformat_new_stream(m_output, nullptr) : nullptr;
    if (!stream) av_log(nullptr, AV_LOG_FATAL, "failed to create a new stream\n");
    return stream;
}

bool Muxer::Open(const std::string& path, AVDictionary** options)
{
    if (!m_output) return false;
    // Formats flagged AVFMT_NOFILE open no file, and an I/O context the caller already set is
    // kept.
    if (!(m_output->oformat->flags & AVFMT_NOFILE) && !m_output->pb) {
        if (avio_open(&m_output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            av_log(nullptr, AV_LOG_ERROR, "could not open '%s'!\n", path.c_str());
            return false;
        }
    }
    if (avformat_write_header(m_output, options) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "error occurred when opening output file!\n");
        return false;
    }
    // This is set only after a successful header, so Close writes a trailer only when there is a
    // header to close.
    m_header_written = true;
    return true;
}

int Muxer::WritePacket(AVPacket* packet)
{
    if (!m_output) return AVERROR(EINVAL);
    int ret = av_interleaved_write_frame(m_output, packet);
    if (ret < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof text);
        av_log(nullptr, AV_LOG_ERROR, "Error muxing packet: %s\n", text);
    }
    return ret;
}

void Muxer::Close()
{
    if (!m_output) return;
    // The trailer is written through pb, so it must come before the I/O is closed.
    if (m_header_written) av_write_trailer(m_output);
    if (!(m_output->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_output->pb);
    avformat_free_context(m_output);
    m_output = nullptr;
    // After Close the object can start again with CreateOutput.
    m_header_written = false;
}

}  // namespace MediaPlayer
