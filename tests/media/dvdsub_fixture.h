// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a bitmap subtitle fixture with libavcodec's dvdsub encoder: a Matroska file whose
// DVD subtitle stream shows a solid rectangle from 0.5 s to 2.5 s, optionally after the streams
// of a video file (copied).

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pelmora_test {

struct DvdSubBox {
    int x = 100, y = 180, w = 120, h = 40;  // in a 320x240 picture
    uint32_t colour = 0xFFFF0000;           // ARGB
};

inline bool WriteDvdSubFixture(const std::string& out, const std::string& videoSource = "", DvdSubBox box = {})
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!encoder) return false;
    AVCodecContext* enc = avcodec_alloc_context3(encoder);
    enc->width = 320;
    enc->height = 240;
    enc->time_base = {1, 1000};
    if (avcodec_open2(enc, encoder, nullptr) < 0) {
        avcodec_free_context(&enc);
        return false;
    }

    AVFormatContext* in = nullptr;
    if (!videoSource.empty() && avformat_open_input(&in, videoSource.c_str(), nullptr, nullptr) < 0) in = nullptr;
    if (in) avformat_find_stream_info(in, nullptr);
    AVFormatContext* mux = nullptr;
    avformat_alloc_output_context2(&mux, nullptr, "matroska", out.c_str());
    std::vector<int> map;
    for (unsigned i = 0; in && i < in->nb_streams; ++i) {
        AVStream* s = avformat_new_stream(mux, nullptr);
        avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
        s->codecpar->codec_tag = 0;
        s->time_base = in->streams[i]->time_base;
        map.push_back(s->index);
    }
    AVStream* subStream = avformat_new_stream(mux, nullptr);
    avcodec_parameters_from_context(subStream->codecpar, enc);
    subStream->time_base = {1, 1000};
    av_dict_set(&subStream->metadata, "language", "eng", 0);
    bool ok = avio_open(&mux->pb, out.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(mux, nullptr) >= 0;

    // One palette rectangle: index 1 is the box colour, index 0 transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(box.w) * box.h, 1);
    uint32_t palette[4] = {0x00000000, box.colour, 0xFF000000, 0xFFFFFFFF};
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_BITMAP;
    rect.x = box.x, rect.y = box.y, rect.w = box.w, rect.h = box.h;
    rect.nb_colors = 4;
    rect.data[0] = pixels.data();
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    rect.linesize[0] = box.w;
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle sub{};
    sub.num_rects = 1;
    sub.rects = rects;
    sub.start_display_time = 0;
    sub.end_display_time = 2000;
    sub.pts = 500000;
    std::vector<uint8_t> buf(1 << 16);
    const int size = ok ? avcodec_encode_subtitle(enc, buf.data(), static_cast<int>(buf.size()), &sub) : -1;
    ok = ok && size > 0;

    AVPacket* pkt = av_packet_alloc();
    bool subWritten = false;
    auto writeSub = [&] {
        AVPacket* sp = av_packet_alloc();
        av_new_packet(sp, size);
        memcpy(sp->data, buf.data(), size);
        sp->stream_index = subStream->index;
        sp->pts = sp->dts = 500;
        sp->duration = 2000;
        av_packet_rescale_ts(sp, {1, 1000}, subStream->time_base);
        ok = av_interleaved_write_frame(mux, sp) >= 0 && ok;
        av_packet_free(&sp);
        subWritten = true;
    };
    while (ok && in && av_read_frame(in, pkt) >= 0) {
        const AVStream* src = in->streams[pkt->stream_index];
        if (!subWritten && pkt->pts != AV_NOPTS_VALUE && av_q2d(src->time_base) * pkt->pts >= 0.5) writeSub();
        const int target = map[pkt->stream_index];
        av_packet_rescale_ts(pkt, src->time_base, mux->streams[target]->time_base);
        pkt->stream_index = target;
        pkt->pos = -1;
        ok = av_interleaved_write_frame(mux, pkt) >= 0;
        av_packet_unref(pkt);
    }
    if (ok && !subWritten) writeSub();
    av_packet_free(&pkt);
    if (ok) ok = av_write_trailer(mux) >= 0;
    avio_closep(&mux->pb);
    avformat_free_context(mux);
    avformat_close_input(&in);
    avcodec_free_context(&enc);
    return ok;
}

}  // namespace pelmora_test
