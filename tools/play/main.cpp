// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-play: plays one input in a bare SDL window the way the main window drives the engine.
// pelmora-play [--start SECONDS] [--seek-after SECONDS:TARGET] [--speed X] [--audio-lang CODE]
//              [--sub FILE] [--sub-size N] [--sub-delay MS] [--sub-stream N] [--no-subs]
//              [--at SECONDS:ACTION]... [--format-option KEY=VALUE]... [--size WxH] [--no-display] FILE-OR-URL
// Actions at a playback position: "sub-off" closes the subtitle track, "sub=N" switches it to the
// input's stream N, "sub-delay=MS" sets the subtitle delay, "pause" toggles the pause, "mark" does
// nothing, "quit" ends playback there (live streams have no end). Each prints "ACTION at POSITION" on the error output, so that scripts can follow playback.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "engine/pelmora.h"
#include "media/sdl_init.h"

namespace {

// Parsed command line. A value of -1 for start, seek_after, sub_stream and secondary_sub, and NaN
// for the A-B loop, means the option was not given; every other field keeps the default shown when
// its option is absent.
struct Arguments {
    // Parse rejects a negative start, so -1 stays the "not given" value, and main sets a start
    // time only when start >= 0.
    double start = -1;
    // A negative value leaves seek_done true from the start in main, so no seek happens.
    double seek_after = -1;
    // In seconds; main turns it into microseconds for SeekTo, e.g. 90.5 becomes 90500000.
    double seek_target = 0;
    double speed = 1.0;
    std::string audio_lang;
    std::string sub_file;
    double sub_size = 0;                  // 0: the default style
    double sub_delay = 0;                 // milliseconds
    int sub_stream = -1;                  // wanted subtitle stream at opening
    bool no_subs = false;                 // no subtitle track at opening
    double ab_start = NAN, ab_end = NAN;  // A-B loop, seconds
    double audio_delay = 0;               // milliseconds
    // Only "--deinterlace auto|on|off" changes it, and it goes unchanged into the engine options.
    MediaPlayer::DeinterlaceMode deinterlace = MediaPlayer::DeinterlaceMode::kAuto;
    bool normalize = false;
    // On unless "--tonemap off" is given.
    bool tone_map = true;
    // Counts subtitle entries of the track list only, not stream indices or other tracks.
    int secondary_sub = -1;  // n-th subtitle track shown at the top
    struct TimedAction {
        double at = 0;
        std::string action;
    };
    // Executed by index: RunDueActions stops at the first action whose time has not come. So with
    // "--at 10:mark --at 5:pause", the pause waits until position 10.
    std::vector<TimedAction> actions;  // in the order given
    // A repeated key keeps its last value.
    std::map<std::string, std::string> format_options;
    bool no_display = false;
    // Window size in pixels; Parse limits each side to 1..16384.
    int width = 960, height = 540;  // of the window
    std::string input;
};

// Exit status 2 marks a bad command line; main returns it directly when Parse fails.
int Usage()
{
    fprintf(stderr,
            "usage: pelmora-play [--start SECONDS] [--seek-after SECONDS:TARGET] [--speed X] [--audio-lang CODE] "
            "[--sub FILE] [--sub-size N] [--sub-delay MS] [--sub-stream N] [--no-subs]\n"
            "       [--at SECONDS:sub-off|sub=N|sub-delay=MS|pause|mark|quit]... [--format-option KEY=VALUE]...\n"
            "       [--size WxH] [--no-display] [--ab-loop A:B] [--audio-delay MS] [--deinterlace auto|on|off]\n"
            "       [--normalize] [--tonemap on|off] [--secondary-sub N] FILE-OR-URL\n");
    return 2;
}

// Succeeds only when the whole text is one finite number. "12abc", an empty text, "inf" and "nan"
// all fail. *value is written even when the result is false.
bool ParseNumber(const char* text, double* value)
{
    char* end = nullptr;
    *value = strtod(text, &end);
    return end && end != text && *end == '\0' && std::isfinite(*value);
}

// Walks argv once and returns false on an unknown option, a missing or invalid value, or a second
// positional argument. It returns true only when an input was named.
bool Parse(int argc, char** argv, Arguments* a)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Advancing i here makes the loop's own ++i step past the consumed value. On the last
        // argument the lambda returns null, and every option treats null as an error.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--start") {
            const char* v = value();
            // The text is stored straight into a->start, so the < 0 check also guards the -1
            // meaning "not given".
            if (!v || !ParseNumber(v, &a->start) || a->start < 0) return false;
        } else if (arg == "--seek-after") {
            const char* v = value();
            const char* colon = v ? strchr(v, ':') : nullptr;
            if (!colon) return false;
            std::string first(v, colon);
            // "30:120" makes main seek to 120 s once the position first reaches 30 s; both parts
            // must be numbers.
            if (!ParseNumber(first.c_str(), &a->seek_after) || !ParseNumber(colon + 1, &a->seek_target)) return false;
        } else if (arg == "--speed") {
            const char* v = value();
            if (!v || !ParseNumber(v, &a->speed) || a->speed <= 0) return false;
        } else if (arg == "--audio-lang") {
            const char* v = value();
            if (!v) return false;
            a->audio_lang = v;
        } else if (arg == "--sub") {
            const char* v = value();
            if (!v) return false;
            a->sub_file = v;
        } else if (arg == "--sub-size") {
            const char* v = value();
            if (!v || !ParseNumber(v, &a->sub_size) || a->sub_size <= 0) return false;
        } else if (arg == "--sub-delay") {
            const char* v = value();
            if (!v || !ParseNumber(v, &a->sub_delay)) return false;
        } else if (arg == "--sub-stream") {
            const char* v = value();
            double n = 0;
            if (!v || !ParseNumber(v, &n) || n < 0) return false;
            // The fraction is dropped: "2.7" gives stream 2.
            a->sub_stream = static_cast<int>(n);
        } else if (arg == "--no-subs") {
            a->no_subs = true;
        } else if (arg == "--at") {
            const char* v = value();
            const char* colon = v ? strchr(v, ':') : nullptr;
            if (!colon) return false;
            Arguments::TimedAction action;
            std::string first(v, colon);
            action.action = colon + 1;
            double n = 0;
            // "sub=" needs a non-negative number and "sub-delay=" any finite number; the other
            // actions must match exactly. So "sub=x" and "Pause" are rejected.
            bool known =
                action.action == "sub-off" || action.action == "pause" || action.action == "mark" ||
                action.action == "quit" ||
                (action.action.rfind("sub=", 0) == 0 && ParseNumber(action.action.c_str() + 4, &n) && n >= 0) ||
                (action.action.rfind("sub-delay=", 0) == 0 && ParseNumber(action.action.c_str() + 10, &n));
            // The time before the colon must be a number as well; valid actions are kept in
            // command-line order.
            if (!ParseNumber(first.c_str(), &action.at) || !known) return false;
            a->actions.push_back(action);
        } else if (arg == "--format-option") {
            const char* v = value();
            const char* equals = v ? strchr(v, '=') : nullptr;
            // The key before the first '=' must not be empty. Everything after it is the value, so
            // "a=b=c" gives key "a" and value "b=c", and the value may be empty.
            if (!equals || equals == v) return false;
            a->format_options[std::string(v, equals)] = equals + 1;
        } else if (arg == "--size") {
            const char* v = value();
            const char* x = v ? strchr(v, 'x') : nullptr;
            double w = 0, h = 0;
            // Splits at the first 'x', as in "1280x720". Each side must be a number from 1 to
            // 16384, and fractions are dropped by the casts below.
            if (!x || !ParseNumber(std::string(v, x).c_str(), &w) || !ParseNumber(x + 1, &h) || w < 1 || h < 1 ||
                w > 16384 || h > 16384)
                return false;
            a->width = static_cast<int>(w);
            a->height = static_cast<int>(h);
        } else if (arg == "--no-display") {
            a->no_display = true;
        } else if (arg == "--ab-loop") {
            const char* v = value();
            const char* colon = v ? strchr(v, ':') : nullptr;
            // Both loop points must be numbers of seconds no smaller than 0, written as "A:B".
            if (!colon || !ParseNumber(std::string(v, colon).c_str(), &a->ab_start) ||
                !ParseNumber(colon + 1, &a->ab_end) || a->ab_start < 0 || a->ab_end < 0)
                return false;
        } else if (arg == "--audio-delay") {
            const char* v = value();
            // Any finite delay from -10000 to 10000 ms is accepted.
            if (!v || !ParseNumber(v, &a->audio_delay) || std::fabs(a->audio_delay) > 10000) return false;
        } else if (arg == "--deinterlace") {
            const char* v = value();
            // A missing value becomes an empty text, which matches no mode and so fails.
            const std::string mode = v ? v : "";
            if (mode == "auto")
                a->deinterlace = MediaPlayer::DeinterlaceMode::kAuto;
            else if (mode == "on")
                a->deinterlace = MediaPlayer::DeinterlaceMode::kOn;
            else if (mode == "off")
                a->deinterlace = MediaPlayer::DeinterlaceMode::kOff;
            else
                return false;
        } else if (arg == "--secondary-sub") {
            const char* v = value();
            double n = 0;
            if (!v || !ParseNumber(v, &n) || n < 0) return false;
            a->secondary_sub = static_cast<int>(n);
        } else if (arg == "--normalize") {
            a->normalize = true;
        } else if (arg == "--tonemap") {
            const char* v = value();
            const std::string mode = v ? v : "";
            if (mode != "on" && mode != "off") return false;
            a->tone_map = mode == "on";
        } else if (a->input.empty() && arg.rfind("--", 0) != 0) {  // an unknown "--" option is an error
            a->input = arg;
        } else {
            return false;
        }
    }
    // With no input named, main prints the usage.
    return !a->input.empty();
}

// The n-th subtitle track of the list as the secondary subtitle.
bool ShowSecondarySubtitle(MediaPlayer::Pelmora* engine, int n)
{
    // Returns true only when the engine accepts the found position with a non-negative result. It
    // returns false when there are fewer than n+1 subtitle entries.
    const MediaPlayer::TrackList& tracks = engine->Tracks();
    // position indexes the whole track list, while seen counts only subtitle entries. For a list
    // of video, audio, subtitle, audio, subtitle and n = 1, the entry at position 4 is chosen.
    for (int position = 0, seen = 0; position < tracks.Size(); ++position) {
        MediaPlayer::CStreamList entry;
        if (!tracks.Get(position, &entry) || entry.media_type != MediaPlayer::kTrackSubtitle) continue;
        if (seen++ == n) return engine->SetSecondarySubtitle(position) >= 0;
    }
    return false;
}

// Message loop: forwards engine messages to the main thread as SDL events, like the main window does.
Uint32 g_engine_event = 0;

// Runs as the engine's message loop through StartMessageLoop. It blocks in Take and turns each
// message into an SDL user event of type g_engine_event, which main registers before starting the
// loop. It returns 0 after forwarding Ended, otherwise Take's result once that is not 1.
int ForwardMessages(MediaPlayer::Pelmora* engine)
{
    MediaPlayer::EngineMessage message;
    int ret;
    while ((ret = engine->Messages().Take(&message, true)) == 1) {
        // Only what, arg1 and arg2 travel in the event, so any payload is released here.
        MediaPlayer::MessageQueue::FreePayload(&message);
        // These two messages are dropped; the main loop has no case for them.
        if (message.what == MediaPlayer::kMsgQueueStarted || message.what == MediaPlayer::kMsgInputOpened) continue;
        SDL_Event event{};
        event.type = g_engine_event;
        event.user.code = message.what;
        // The event's two fields carry the message's numbers, not addresses.
        event.user.data1 =
            reinterpret_cast<void*>(static_cast<intptr_t>(message.arg1));  // NOLINT(performance-no-int-to-ptr)
        event.user.data2 =
            reinterpret_cast<void*>(static_cast<intptr_t>(message.arg2));  // NOLINT(performance-no-int-to-ptr)
        SDL_PushEvent(&event);
        // Ended is pushed first so that the main loop still sees it.
        if (message.what == MediaPlayer::kMsgEnded) return 0;
    }
    return ret;
}

// Carries out the timed actions whose position has come, once each and in order; false after "quit".
bool RunDueActions(MediaPlayer::Pelmora* engine, std::vector<Arguments::TimedAction>* actions, size_t* next)
{
    // The position is read once per call. Every pending action whose time is at or before it runs
    // now, and a NaN position runs none. With actions at 5 and 6 and the position at 6.2, both run
    // in this call and both print "at 6.20".
    const double position = engine->Position();
    while (*next < actions->size() && !std::isnan(position) && position >= (*actions)[*next].at) {
        const std::string& action = (*actions)[(*next)++].action;
        fprintf(stderr, "pelmora-play: %s at %.2f\n", action.c_str(), position);
        if (action == "quit") {
            // next has already moved past "quit", and the actions after it never run.
            return false;
        } else if (action == "sub-off") {
            engine->CloseTrack(MediaPlayer::kTrackSubtitle);
        } else if (action == "pause") {
            engine->TogglePause();
        } else if (action.rfind("sub-delay=", 0) == 0) {
            // atoll reads only the whole-number part, so "sub-delay=250.5", which Parse accepts,
            // sets 250.
            engine->SetSubtitleDelay(atoll(action.c_str() + 10));
        } else if (action.rfind("sub=", 0) == 0) {
            // atoi drops any fraction: "sub=3.9" asks for stream 3.
            const int stream = atoi(action.c_str() + 4);
            // The input's stream index is mapped to a track position first. A failed switch is
            // reported but playback goes on.
            if (!engine->SwitchTrack(MediaPlayer::kTrackSubtitle, engine->Tracks().FindMainStream(stream)))
                fprintf(stderr, "pelmora-play: cannot switch the subtitles to stream %d\n", stream);
        }
    }
    return true;
}

// Converts seconds to milliseconds and gives 0 for zero, negative or NaN input: 0.0425 becomes
// 42.5, and -0.1 becomes 0.
double Ms(double seconds)
{
    return seconds > 0 ? seconds * 1000.0 : 0.0;
}

// The |A-V| figures beyond the largest: mean, 95th percentile (whole milliseconds, rounded up) and
// the largest after the first second of pictures.
struct AvSpread {
    double mean_ms = 0;
    // Whole milliseconds; SpreadOf reports the upper edge of the percentile bin.
    int p95_ms = 0;
    // From steady_max_av_diff, converted through Ms.
    double steady_max_ms = 0;
};

// A histogram's count and the index of the bin that holds its 95th percentile (-1 when empty).
struct Percentile95 {
    // The sum of all bins, that is the number of samples.
    int64_t count = 0;
    int bin = -1;
};

// Finds the first bin where the running total reaches 95 % of all samples, using integers (below *
// 100 >= count * 95). For bins {50, 40, 10} the count is 100 and the totals are 50, 90 and 100, so
// bin 2 is chosen.
template <size_t N>
Percentile95 Percentile95Of(const std::atomic<int> (&bins)[N])
{
    Percentile95 p;
    for (const auto& bin : bins) p.count += bin;
    int64_t below = 0;
    // With no samples the loop does not run and bin stays -1.
    for (size_t i = 0; i < N && p.count > 0; ++i) {
        below += bins[i];
        if (below * 100 >= p.count * 95) {
            p.bin = static_cast<int>(i);
            break;
        }
    }
    return p;
}

AvSpread SpreadOf(const MediaPlayer::PlaybackStats& stats)
{
    AvSpread spread;
    const Percentile95 p = Percentile95Of(stats.av_diff_ms);
    // With no |A-V| samples every figure stays 0.
    if (p.count == 0) return spread;
    // The summed differences divided by the sample count give the mean, which Ms treats as
    // seconds.
    spread.mean_ms = Ms(stats.av_diff_sum / p.count);
    // Bin index plus one is the rounded-up edge, so bin 7 reports 8 ms.
    spread.p95_ms = p.bin + 1;
    spread.steady_max_ms = Ms(stats.steady_max_av_diff);
    return spread;
}

// How late the shown pictures were taken for display: mean, 95th percentile (tenths of a
// millisecond, rounded up) and the largest.
struct Lateness {
    double mean_ms = 0;
    double p95_ms = 0;
    double max_ms = 0;
};

Lateness LatenessOf(const MediaPlayer::PlaybackStats& stats)
{
    Lateness late;
    const Percentile95 p = Percentile95Of(stats.late_tenth_ms);
    if (p.count == 0) return late;
    late.mean_ms = Ms(stats.late_sum / p.count);
    // The bins are tenths of a millisecond, so bin 12 reports (12 + 1) / 10 = 1.3 ms.
    late.p95_ms = (p.bin + 1) / 10.0;
    late.max_ms = Ms(stats.late_max);
    return late;
}

}  // namespace

// Sets up SDL and a window, then configures the engine and opens the input. Engine messages are
// handled until the end, a quit action or closing the window, and the playback figures are printed
// last. Exit status is 0, 1 on failure, or 2 for a bad command line.
int main(int argc, char** argv)
{
    Arguments args;
    if (!Parse(argc, argv, &args)) return Usage();
    // Any value of PELMORA_LOG, even an empty one, turns on verbose FFmpeg logging.
    av_log_set_level(getenv("PELMORA_LOG") ? AV_LOG_VERBOSE : AV_LOG_ERROR);  // NOLINT(concurrency-mt-unsafe)
    // Lets URLs open; balanced by avformat_network_deinit at the end.
    avformat_network_init();
    // SDL installs no signal handlers of its own, so an interrupt signal does not become SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL::InitSubsystems(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "pelmora-play: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    // The sound server's connection overlaps the window and the opening of the input.
    SDL::StartAudioInBackground();
    // Must come before StartMessageLoop, because ForwardMessages stamps every event with this
    // type.
    g_engine_event = SDL_RegisterEvents(1);
    // With --no-display the window still exists for the engine, but stays hidden.
    Uint32 flags = args.no_display ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow("pelmora-play", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, args.width,
                                          args.height, flags);
    if (!window) {
        fprintf(stderr, "pelmora-play: cannot create a window: %s\n", SDL_GetError());
        // Every exit after SDL started releases the subsystems.
        SDL::QuitSubsystems();
        return 1;
    }

    int exit_code = 0;
    // Points into the engine. The figures below are copied out inside the block, while the engine
    // still exists.
    MediaPlayer::PlaybackStats* stats = nullptr;
    double shown = 0, dropped = 0, dropped_early = 0, max_av = 0, first_picture = 0, seek = 0, duration = 0;
    double audio_played = 0;
    // Absolute time from stats->first_picture_time, unlike first_picture, which is measured from
    // opening.
    double first_picture_at = 0;  // on the monotonic clock, for timing from the process start
    AvSpread spread;
    Lateness lateness;
    {
        // engine lives only until the end of this block, which ends before the window is
        // destroyed.
        auto engine = MediaPlayer::Pelmora::Create(window, nullptr);
        MediaPlayer::PelmoraOptions options;
        options.display_disabled = args.no_display;
        options.preferred_audio_languages = args.audio_lang;
        options.wanted_subtitle = args.sub_stream;
        options.subtitles_disabled = args.no_subs;
        options.format_options = args.format_options;
        options.ab_loop_start = args.ab_start;
        options.ab_loop_end = args.ab_end;
        // Fractions of a millisecond are dropped, as for the subtitle delay below.
        options.audio_delay_ms = static_cast<int64_t>(args.audio_delay);
        options.deinterlace = args.deinterlace;
        options.normalize_volume = args.normalize;
        options.tone_map = args.tone_map;
        // Seconds to microseconds: 12.5 becomes 12500000. With no --start the option keeps its
        // default.
        if (args.start >= 0) options.start_time = static_cast<int64_t>(args.start * 1000000.0);
        engine->SetOptions(options);
        engine->SetSpeed(static_cast<float>(args.speed));
        if (args.sub_size > 0) {
            MediaPlayer::SubtitleStyle style;
            style.fontSize = static_cast<int>(args.sub_size);
            engine->SetSubtitleStyle(style);
        }
        // Set even when zero, before the input opens.
        engine->SetSubtitleDelay(static_cast<int64_t>(args.sub_delay));
        engine->SetInput(args.input);
        stats = &engine->Stats();
        // The message loop starts before Open, so messages sent while opening are forwarded.
        // Failure of either step makes the exit status 1.
        if (!engine->StartMessageLoop(ForwardMessages) || !engine->Open()) {
            fprintf(stderr, "pelmora-play: cannot open %s\n", args.input.c_str());
            exit_code = 1;
        } else {
            // True from the start when there is no --seek-after, so the check below never runs.
            bool seek_done = args.seek_after < 0;
            size_t next_action = 0;
            bool running = true;
            while (running) {
                SDL_Event event;
                // No time-out: a paused player with nothing due must not wake.
                if (!SDL_WaitEvent(&event)) continue;
                // Closing the window ends playback with the exit status unchanged.
                if (event.type == SDL_QUIT) break;
                if (event.type != g_engine_event) continue;
                // The message's numbers come back out of the pointer fields that ForwardMessages
                // filled.
                int arg1 = static_cast<int>(reinterpret_cast<intptr_t>(event.user.data1));
                int arg2 = static_cast<int>(reinterpret_cast<intptr_t>(event.user.data2));
                switch (event.user.code) {
                    // Timed actions and the one-time seek are checked only on refresh messages,
                    // after the picture is refreshed. Their timing therefore follows the display
                    // refreshes.
                    case MediaPlayer::kMsgRefresh:
                        engine->RefreshVideo();
                        if (!RunDueActions(engine.get(), &args.actions, &next_action)) running = false;
                        if (!seek_done) {
                            double position = engine->Position();
                            if (!std::isnan(position) && position >= args.seek_after) {
                                seek_done = true;
                                // Happens once: seek_done stays true afterwards.
                                engine->SeekTo(static_cast<int64_t>(args.seek_target * 1000000.0));
                            }
                        }
                        break;
                    case MediaPlayer::kMsgPlaying:
                        // The -1 arguments are passed through unchanged. A subtitle file that
                        // cannot be opened, or a missing secondary track, is reported but not
                        // fatal.
                        if (!args.sub_file.empty() && engine->OpenExternalSubtitle(args.sub_file, -1, -1) < 0)
                            fprintf(stderr, "pelmora-play: cannot open the subtitle file %s\n", args.sub_file.c_str());
                        if (args.secondary_sub >= 0 && !ShowSecondarySubtitle(engine.get(), args.secondary_sub))
                            fprintf(stderr, "pelmora-play: no text subtitle track %d for the secondary subtitle\n",
                                    args.secondary_sub);
                        break;
                    case MediaPlayer::kMsgSubtitlesFound:
                        engine->ApplySubtitleSearch();
                        break;
                    case MediaPlayer::kMsgEnded:
                        running = false;
                        // arg1 of 0 is reported as a video failure. Otherwise a negative arg2
                        // other than AVERROR_EOF is an error whose text comes from av_strerror,
                        // while -1 keeps the default text. An end with arg1 = 1 and arg2 =
                        // AVERROR_EOF leaves exit status 0.
                        if (arg1 == 0 || (arg2 < 0 && arg2 != AVERROR_EOF)) {
                            char text[128] = "the input cannot be played";
                            if (arg2 != -1) av_strerror(arg2, text, sizeof text);
                            fprintf(stderr, "pelmora-play: %s: %s\n", args.input.c_str(),
                                    arg1 == 0 ? "video failure" : text);
                            exit_code = 1;
                        }
                        break;
                    default:
                        break;
                }
            }
        }
        // Time from opening until now, printed as duration_s; it stays 0 when the input never
        // opened.
        duration = stats->open_time > 0 ? MediaPlayer::Now() - stats->open_time : 0;
        shown = stats->shown;
        dropped = stats->dropped;
        dropped_early = stats->dropped_early;
        max_av = stats->max_av_diff;
        audio_played = stats->audio_played;
        spread = SpreadOf(*stats);
        lateness = LatenessOf(*stats);
        // Both intervals stay 0 when their event never happened, so Ms prints them as 0.
        first_picture = stats->first_picture_time > 0 ? stats->first_picture_time - stats->open_time : 0;
        first_picture_at = stats->first_picture_time;
        seek = stats->seek_picture_time > 0 ? stats->seek_picture_time - stats->seek_request_time : 0;
    }
    // The engine is already gone here, because its block has ended.
    SDL_DestroyWindow(window);
    SDL::QuitSubsystems();
    avformat_network_deinit();
    // The stats line stays the last line; when the first picture showed, the sound played, the lateness of pictures,
    // the spread of |A-V| and the early drops come before it.
    printf("start: first_picture_at=%.3f\n", first_picture_at);
    printf("audio: played_s=%.2f\n", audio_played);
    printf("timing: late_mean_ms=%.2f late_p95_ms=%.1f late_max_ms=%.1f\n", lateness.mean_ms, lateness.p95_ms,
           lateness.max_ms);
    printf("av: mean_ms=%.1f p95_ms=%d steady_max_ms=%.1f dropped_early=%d\n", spread.mean_ms, spread.p95_ms,
           spread.steady_max_ms, static_cast<int>(dropped_early));
    printf("stats: shown=%d dropped=%d max_av_ms=%.1f first_picture_ms=%.1f seek_ms=%.1f duration_s=%.2f\n",
           static_cast<int>(shown), static_cast<int>(dropped), Ms(max_av), Ms(first_picture), Ms(seek), duration);
    // Flushed before returning so that the figures are complete when the output is a pipe.
    fflush(stdout);
    return exit_code;
}
