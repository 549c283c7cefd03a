// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_text_file.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "media/ass_context.h"

namespace MediaPlayer {

namespace {

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

bool IsAssCodec(const AVCodecContext* decoder)
{
    return decoder->codec_id == AV_CODEC_ID_ASS || decoder->codec_id == AV_CODEC_ID_SSA;
}

}  // namespace

bool IsTextSubtitleCodec(int codecId)
{
    const AVCodecDescriptor* desc = avcodec_descriptor_get(static_cast<AVCodecID>(codecId));
    // An unknown id has no descriptor and gives false.
    return desc && desc->type == AVMEDIA_TYPE_SUBTITLE && (desc->props & AV_CODEC_PROP_TEXT_SUB);
}

// On any failure *out stays null and the half-made context is freed by the unique_ptr; on success
// the caller owns the context.
int OpenSubtitleDecoder(const AVStream* st, const std::optional<std::string>& charset, AVCodecContext** out)
{
    *out = nullptr;
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        av_log(nullptr, AV_LOG_ERROR, "Failed to find subtitle codec %s\n", avcodec_get_name(st->codecpar->codec_id));
        return AVERROR_DECODER_NOT_FOUND;
    }
    std::unique_ptr<AVCodecContext, CodecFree> ctx(avcodec_alloc_context3(codec));
    if (!ctx) return AVERROR(ENOMEM);
    int ret = avcodec_parameters_to_context(ctx.get(), st->codecpar);
    if (ret < 0) return ret;
    // pkt_timebase lets the decoder turn packet times into subtitle times.
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = 1;
    AVDictionary* opts = nullptr;
    if (IsTextSubtitleCodec(st->codecpar->codec_id)) {
        // sub_charenc goes only to text decoders, and only with a non-empty name, since an empty
        // one means no conversion is wanted.
        if (charset && !charset->empty()) av_dict_set(&opts, "sub_charenc", charset->c_str(), 0);
    }
    ret = avcodec_open2(ctx.get(), codec, &opts);
    av_dict_free(&opts);
    if (ret < 0) return ret;
    *out = ctx.release();
    return 0;
}

void SetUpAssForStream(AssContext& ass, const AVFormatContext* fmt, const AVCodecContext* decoder,
                       const SubtitleStyle& style)
{
    // If libass cannot be set up, the stream is left without setup and the caller is not told.
    if (ass.InitLibass(fmt) < 0) return;
    // Override is on while the codec header is processed and, for ASS and SSA only, turned off
    // after it, before the style is applied.
    ass.SetOverride(true);
    ass.SetShaper(0);
    if (decoder->subtitle_header && decoder->subtitle_header_size > 0)
        ass.ProcessCodecPrivate(decoder->subtitle_header, decoder->subtitle_header_size);
    if (IsAssCodec(decoder)) ass.SetOverride(false);  // ASS and SSA files keep their own styles
    ass.ApplyStyle(style);
}

int ProcessSubtitle(AssContext& ass, const AVSubtitle& sub)
{
    // sub.pts counts microseconds, so 2500000 gives a start of 2500 ms; a missing pts starts at 0.
    const int64_t startMs = sub.pts == AV_NOPTS_VALUE ? 0 : sub.pts / 1000;
    int passed = 0;
    for (unsigned i = 0; i < sub.num_rects; ++i) {
        const char* line = sub.rects[i]->ass;
        // Processing stops at the first rectangle without ASS text, and the count returned is how
        // many lines reached libass.
        if (!line) break;
        ass.ProcessChunk(line, static_cast<int>(strlen(line)), startMs, sub.end_display_time);
        ++passed;
    }
    return passed;
}

int LoadTextSubtitleStream(AVFormatContext* fmt, int streamIndex, const std::optional<std::string>& charset,
                           const SubtitleStyle& style, AssContext& ass)
{
    // An index out of range fails before any decoder is opened.
    if (streamIndex < 0 || streamIndex >= static_cast<int>(fmt->nb_streams)) return AVERROR_STREAM_NOT_FOUND;
    AVCodecContext* raw = nullptr;
    int ret = OpenSubtitleDecoder(fmt->streams[streamIndex], charset, &raw);
    if (ret < 0) return ret;
    std::unique_ptr<AVCodecContext, CodecFree> decoder(raw);
    SetUpAssForStream(ass, fmt, decoder.get(), style);

    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    if (!pkt) return AVERROR(ENOMEM);
    // The file is read once, start to end, and packets of other streams are dropped; a read error
    // ends the loop like end of file, and 0 is still returned.
    while (av_read_frame(fmt, pkt.get()) >= 0) {
        if (pkt->stream_index == streamIndex) {
            AVSubtitle sub{};
            int got = 0;
            // A line that fails to decode is skipped; the rest of the file still shows.
            if (avcodec_decode_subtitle2(decoder.get(), &sub, &got, pkt.get()) >= 0 && got) {
                ProcessSubtitle(ass, sub);
                avsubtitle_free(&sub);
            }
        }
        av_packet_unref(pkt.get());
    }
    return 0;
}

}  // namespace MediaPlayer
