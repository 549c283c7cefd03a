// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/input_overview.h"

#include <cstdlib>

extern "C" {
#include <libavformat/avformat.h>
}

namespace MediaPlayer {

namespace {

InputTags TagsOf(const AVDictionary* dictionary)
{
    InputTags tags;
    const AVDictionaryEntry* tag = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
    // walks them in order; a null value becomes "".
    while ((tag = av_dict_get(dictionary, "", tag, AV_DICT_IGNORE_SUFFIX)))
        tags.emplace_back(tag->key, tag->value ? tag->value : "");
    return tags;
}

std::shared_ptr<const AVCodecParameters> CopyOf(const AVCodecParameters* source)
{
    AVCodecParameters* copy = avcodec_parameters_alloc();
    if (!copy) return nullptr;
    // The copy is owned before it is filled, so the early return below frees it; the const_cast is
    // there because avcodec_parameters_free needs a mutable pointer.
    std::shared_ptr<const AVCodecParameters> owned(copy, [](const AVCodecParameters* p) {
        auto* freed = const_cast<AVCodecParameters*>(p);
        avcodec_parameters_free(&freed);
    });
    // When copying fails, the caller gets null and the half-filled parameters are freed as `owned`
    // goes out of scope.
    if (avcodec_parameters_copy(copy, source) < 0) return nullptr;
    return owned;
}

}  // namespace

InputOverview InputOverview::Of(const AVFormatContext* context)
{
    InputOverview overview;
    if (!context) return overview;
    // An unknown start keeps the default INT64_MIN.
    if (context->start_time != AV_NOPTS_VALUE) overview.start_time = context->start_time;
    overview.metadata = TagsOf(context->metadata);
    // Entries are appended in stream order, so streams[i] describes stream index i.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        StreamOverview entry;
        entry.media_type = codec->codec_type;
        entry.codec_id = codec->codec_id;
        entry.disposition = stream->disposition;
        entry.time_base_num = stream->time_base.num;
        entry.time_base_den = stream->time_base.den;
        entry.sample_rate = codec->sample_rate;
        entry.channels = codec->ch_layout.nb_channels;
        entry.width = codec->width;
        entry.height = codec->height;
        entry.bit_rate = codec->bit_rate;
        if (entry.bit_rate <= 0) {
            // Matroska files made by muxers other than FFmpeg's carry the rate as a "BPS" tag only.
            const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "BPS", nullptr, 0);
            // strtoll gives 0 for a tag that is not a number; for example, a "BPS" of "1411200"
            // gives 1411200.
            entry.bit_rate = tag && tag->value ? std::strtoll(tag->value, nullptr, 10) : 0;
        }
        entry.metadata = TagsOf(stream->metadata);
        // The parameters stay null when allocation or copying fails, while the other fields are
        // still filled.
        entry.parameters = CopyOf(codec);
        overview.streams.push_back(std::move(entry));
    }
    for (unsigned i = 0; i < context->nb_programs; ++i) {
        const AVProgram* program = context->programs[i];
        ProgramOverview entry;
        entry.metadata = TagsOf(program->metadata);
        for (unsigned s = 0; s < program->nb_stream_indexes; ++s)
            entry.stream_indexes.push_back(static_cast<int>(program->stream_index[s]));
        overview.programs.push_back(std::move(entry));
    }
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* chapter = context->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        // Chapter bounds go to microseconds; for example, a start of 90 in time base 1/1 gives
        // 90000000. A missing title gives "".
        overview.chapters.push_back({av_rescale_q(chapter->start, chapter->time_base, AV_TIME_BASE_Q),
                                     av_rescale_q(chapter->end, chapter->time_base, AV_TIME_BASE_Q),
                                     title && title->value ? title->value : ""});
    }
    return overview;
}

bool InputOverview::SameShape(const AVFormatContext* context) const
{
    // A null context matches only an overview with no streams, programs or chapters, which is what
    // Of(nullptr) returns.
    if (!context) return streams.empty() && programs.empty() && chapters.empty();
    // Only counts are compared: a stream whose codec parameters changed still has the same shape.
    if (context->nb_streams != streams.size() || context->nb_programs != programs.size() ||
        context->nb_chapters != chapters.size())
        return false;
    // A program that gained a stream keeps the count of programs.
    for (unsigned i = 0; i < context->nb_programs; ++i) {
        // programs[i] pairs with the context's program i because Of filled the programs in that
        // order.
        if (context->programs[i]->nb_stream_indexes != programs[i].stream_indexes.size()) return false;
    }
    return true;
}

}  // namespace MediaPlayer
