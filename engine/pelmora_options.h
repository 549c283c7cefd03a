// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "engine/video_site_resolver.h"

namespace MediaPlayer {

// How pictures are deinterlaced: those the decoder marks interlaced, all of them, or none.
enum class DeinterlaceMode { kAuto = 0, kOn = 1, kOff = 2 };

// The options the main frame copies in before Open (values taken from the settings).
struct PelmoraOptions {
    bool auto_rotate = true;
    bool loop = false;
    bool audio_disabled = false;
    bool video_disabled = false;
    bool subtitles_disabled = false;
    bool end_at_eof = true;
    bool fast_decoding = false;
    bool generate_pts = false;
    bool display_disabled = false;
    bool detect_subtitle_charset = true;
    bool accurate_seek = true;
    bool find_stream_info = true;
    bool render_batching = true;
    bool subtitle_search = true;
    bool vsync = true;
    bool prefer_external_subtitles = true;
    int hwaccel_mode = 5;
    int wanted_video = -1;
    int wanted_audio = -1;
    int wanted_subtitle = -1;
    std::string preferred_audio_languages;     // comma-separated tags
    std::string preferred_subtitle_languages;  // comma-separated tags
    int64_t start_time = INT64_MIN;            // microseconds; INT64_MIN (AV_NOPTS_VALUE) for none
    bool float_output = false;                 // device sample format float instead of signed 16-bit
    int visual_mode = 0;                       // -1 none, 1 waves, 2 spectrum
    int aspect_mode = 0;
    int flip = 0;
    int scale_quality = 1;
    float zoom = 1.0f;
    int subtitle_offset = 0;
    std::string subtitle_charset;
    int subtitle_search_mode = 1;
    std::string subtitle_folders = ".\\.,.\\Subtitles,.\\Subs";
    std::string subtitle_extensions = "srt,ass,ssa,idx,sub";
    std::string track_word = "Track";
    int lowres = 0;
    int frame_drop = -1;
    int reorder_pts = -1;
    int infinite_buffer = -1;
    VideoSitePreferences video_site;
    int accurate_seek_wait_ms = 5000;
    double visualisation_period = 0.02;
    int filter_threads = 0;
    // Read/write time-out of network inputs: a stalled server ends playback instead of hanging.
    int64_t network_timeout_us = 15000000;
    // Options of the input reader (for example "rtsp_transport" = "tcp"); one it does not take fails the opening.
    std::map<std::string, std::string> format_options;
    // A-B loop in seconds as Position() counts them; NaN: none.
    double ab_loop_start = NAN;
    double ab_loop_end = NAN;
    int64_t audio_delay_ms = 0;  // positive: the sound comes later than the picture
    DeinterlaceMode deinterlace = DeinterlaceMode::kAuto;
    bool normalize_volume = false;
    bool tone_map = true;  // PQ and HLG pictures converted for an SDR screen
    // Readers of the camera ("video=") and the microphone ("audio="); empty for v4l2 and PulseAudio.
    // Tests put lavfi sources in the devices' place.
    std::string camera_reader;
    std::string microphone_reader;
};

}  // namespace MediaPlayer
