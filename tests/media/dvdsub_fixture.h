// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes bitmap subtitle fixtures with libavcodec's own encoders (dvdsub, dvbsub): a Matroska (or
// MPEG-TS) file whose bitmap subtitle stream shows a solid rectangle for a while, optionally after the streams of
// a video file (copied).

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pelmora_test {

// The default box covers x 100 to 219 and y 180 to 219.
struct DvdSubBox {
    int x = 100, y = 180, w = 120, h = 40;  // in a 320x240 picture
    uint32_t colour = 0xFFFF0000;           // ARGB
};

struct BitmapSubFixture {
    AVCodecID codec = AV_CODEC_ID_DVD_SUBTITLE;
    int64_t start_ms = 500;
    int64_t end_ms = 2500;
    DvdSubBox box;
    bool second_audio = false;  // the source's sound copied twice, so that there is a track to switch to
    const char* container = "matroska";
};

// Each subtitle event is encoded first. Then it is muxed in time order among the packets copied
// from the source, or after the streams when there is no source.
inline bool WriteBitmapSubFixture(const std::string& out, const std::string& videoSource, const BitmapSubFixture& spec)
{
    const AVCodec* encoder = avcodec_find_encoder(spec.codec);
    if (!encoder) return false;
    AVCodecContext* enc = avcodec_alloc_context3(encoder);
    // The encoder needs a frame size, and 320x240 is the picture the box coordinates refer to.
    enc->width = 320;
    enc->height = 240;
    enc->time_base = {1, 1000};
    if (avcodec_open2(enc, encoder, nullptr) < 0) {
        avcodec_free_context(&enc);
        return false;
    }

    AVFormatContext* in = nullptr;
    // With no source, or one that fails to open, in stays null and the output holds only the
    // subtitle stream.
    if (!videoSource.empty() && avformat_open_input(&in, videoSource.c_str(), nullptr, nullptr) < 0) in = nullptr;
    if (in) avformat_find_stream_info(in, nullptr);
    AVFormatContext* mux = nullptr;
    avformat_alloc_output_context2(&mux, nullptr, spec.container, out.c_str());
    if (!mux) {
        avformat_close_input(&in);
        avcodec_free_context(&enc);
        return false;
    }
    std::vector<std::vector<int>> map;  // per input stream, the output streams it goes to
    auto copyStream = [&](const AVStream* from) {
        AVStream* s = avformat_new_stream(mux, nullptr);
        avcodec_parameters_copy(s->codecpar, from->codecpar);
        // A zero tag lets the output muxer choose its own tag, since the source container's tag
        // may not be valid there.
        s->codecpar->codec_tag = 0;
        s->time_base = from->time_base;
        return s->index;
    };
    // Output stream i copies input stream i, so map[i][0] == i.
    for (unsigned i = 0; in && i < in->nb_streams; ++i) map.push_back({copyStream(in->streams[i])});
    // Extra audio copies are appended after all the first copies. Output order is all source
    // streams, then duplicated audio, then the subtitle.
    for (unsigned i = 0; spec.second_audio && in && i < in->nb_streams; ++i) {
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) map[i].push_back(copyStream(in->streams[i]));
    }
    AVStream* subStream = avformat_new_stream(mux, nullptr);
    avcodec_parameters_from_context(subStream->codecpar, enc);
    subStream->time_base = {1, 1000};
    av_dict_set(&subStream->metadata, "language", "eng", 0);
    // If opening or the header fails, ok is false, and every later write is skipped through the ok
    // checks.
    bool ok = avio_open(&mux->pb, out.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(mux, nullptr) >= 0;

    // One palette rectangle: index 1 is the box colour, index 0 transparent.
    const DvdSubBox& box = spec.box;
    // Every pixel uses palette index 1, so the whole rectangle is solid box colour.
    std::vector<uint8_t> pixels(static_cast<size_t>(box.w) * box.h, 1);
    uint32_t palette[4] = {0x00000000, box.colour, 0xFF000000, 0xFFFFFFFF};
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_BITMAP;
    rect.x = box.x, rect.y = box.y, rect.w = box.w, rect.h = box.h;
    rect.nb_colors = 4;
    rect.data[0] = pixels.data();
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    // One byte per pixel, so each row is exactly w bytes with no padding.
    rect.linesize[0] = box.w;
    AVSubtitleRect* rects[] = {&rect};

    struct Unit {
        int64_t pts_ms;
        int64_t duration_ms;
        std::vector<uint8_t> data;
    };
    std::vector<Unit> units;
    auto encode = [&](AVSubtitle& sub, int64_t pts_ms, int64_t duration_ms) {
        // Encodes into a 64 KiB buffer and trims it to the encoded size. A result of zero or below
        // counts as failure.
        std::vector<uint8_t> buf(1 << 16);
        const int size = avcodec_encode_subtitle(enc, buf.data(), static_cast<int>(buf.size()), &sub);
        if (size <= 0) return false;
        buf.resize(size);
        units.push_back({pts_ms, duration_ms, std::move(buf)});
        return true;
    };
    AVSubtitle sub{};
    sub.num_rects = 1;
    sub.rects = rects;
    // end_display_time counts milliseconds from the start, so the defaults give 2000.
    sub.end_display_time = static_cast<uint32_t>(spec.end_ms - spec.start_ms);
    // AVSubtitle.pts is in microseconds, so 500 ms becomes 500000.
    sub.pts = spec.start_ms * 1000;
    ok = ok && encode(sub, spec.start_ms, spec.end_ms - spec.start_ms);
    // A DVB page stays until it is replaced: an empty one clears it at the end, as broadcasts do.
    if (spec.codec == AV_CODEC_ID_DVB_SUBTITLE) {
        AVSubtitle clear{};
        clear.pts = spec.end_ms * 1000;
        ok = ok && encode(clear, spec.end_ms, 0);
    }

    AVPacket* pkt = av_packet_alloc();
    size_t written = 0;
    // Units are written strictly in order. Their millisecond times are rescaled to the stream's
    // time base, which the muxer may have changed in avformat_write_header; MPEG-TS uses 1/90000,
    // giving 45000 for 500 ms.
    auto writeUnit = [&] {
        const Unit& unit = units[written++];
        AVPacket* sp = av_packet_alloc();
        av_new_packet(sp, static_cast<int>(unit.data.size()));
        memcpy(sp->data, unit.data.data(), unit.data.size());
        sp->stream_index = subStream->index;
        sp->pts = sp->dts = unit.pts_ms;
        sp->duration = unit.duration_ms;
        av_packet_rescale_ts(sp, {1, 1000}, subStream->time_base);
        // ok stays false once any write has failed.
        ok = av_interleaved_write_frame(mux, sp) >= 0 && ok;
        av_packet_free(&sp);
    };
    while (ok && in && av_read_frame(in, pkt) >= 0) {
        const AVStream* src = in->streams[pkt->stream_index];
        // Before each source packet is copied, every unit due at or before that packet's time is
        // written, so the output stays interleaved in time. For example, pts 512 in 1/12800 is 40
        // ms. Packets without a pts never trigger a write.
        while (written < units.size() && pkt->pts != AV_NOPTS_VALUE &&
               av_q2d(src->time_base) * pkt->pts * 1000 >= units[written].pts_ms)
            writeUnit();
        for (size_t copy = 0; ok && copy < map[pkt->stream_index].size(); ++copy) {
            AVPacket* out_pkt = av_packet_clone(pkt);
            if (!out_pkt) {
                ok = false;
                break;
            }
            const int target = map[pkt->stream_index][copy];
            av_packet_rescale_ts(out_pkt, src->time_base, mux->streams[target]->time_base);
            out_pkt->stream_index = target;
            // The input byte position has no meaning in the output file.
            out_pkt->pos = -1;
            ok = av_interleaved_write_frame(mux, out_pkt) >= 0;
            av_packet_free(&out_pkt);
        }
        av_packet_unref(pkt);
    }
    while (ok && written < units.size()) writeUnit();
    av_packet_free(&pkt);
    // The trailer is written only on success, but every context is freed either way.
    if (ok) ok = av_write_trailer(mux) >= 0;
    avio_closep(&mux->pb);
    avformat_free_context(mux);
    avformat_close_input(&in);
    avcodec_free_context(&enc);
    return ok;
}

// A DVD subtitle from 0.5 s to 2.5 s.
inline bool WriteDvdSubFixture(const std::string& out, const std::string& videoSource = "", DvdSubBox box = {})
{
    BitmapSubFixture spec;
    spec.box = box;
    return WriteBitmapSubFixture(out, videoSource, spec);
}

}  // namespace pelmora_test
