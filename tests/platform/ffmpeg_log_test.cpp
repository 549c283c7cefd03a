// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QObject>

extern "C" {
#include <libavutil/log.h>
}

#include "net/net_log.h"
#include "platform/ffmpeg_log.h"
#include "platform/window_message.h"

namespace {

// QCoreApplication keeps references to argc and argv for its whole life, so they live in static
// storage rather than on the test's stack.
int g_argc = 1;
char g_name[] = "ffmpeg_log_test";
char* g_argv[] = {g_name, nullptr};

// Stands in for the log window: it records the text of each kLogLine message posted to it and
// hands every other event to QObject.
class LogWindow : public QObject {
public:
    std::vector<std::string> lines;

protected:
    bool event(QEvent* e) override
    {
        if (CWindowMessage::MessageOf(e) == WindowMessages::kLogLine) {
            // The message carries a std::string payload, and its text is copied out before the
            // event is discarded.
            lines.push_back(*static_cast<CWindowMessage*>(e)->Payload<std::string>());
            return true;
        }
        return QObject::event(e);
    }
};

// Lines reach the window only while a target is set and marked visible, and only at AV_LOG_ERROR
// or more severe.
TEST(FFmpegLog, LinesReachAVisibleLogWindowOnly)
{
    QCoreApplication app(g_argc, g_argv);
    FFmpegLog::Install();
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    LogWindow window;

    av_log(nullptr, AV_LOG_ERROR, "hidden %d\n", 1);
    FFmpegLog::SetTarget(&window, true);
    // The format is expanded exactly once, so "%n%s" passed as an argument reaches the window as
    // literal text (first expected line).
    av_log(nullptr, AV_LOG_ERROR, "shown %s\n", "%n%s");
    av_log(nullptr, AV_LOG_WARNING, "above the level\n");
    // The 1000 characters are cut to kLineBytes - 1, which leaves room for the terminator, and no
    // newline is added (second expected line).
    av_log(nullptr, AV_LOG_ERROR, "%s", std::string(1000, 'x').c_str());
    // The online features' lines take the same way, at their own level and never as a format.
    NetLog(kNetLogError, "Couldn't connect to server %s");
    NetLog(kNetLogInfo, "below the level");
    FFmpegLog::SetTarget(&window, false);
    av_log(nullptr, AV_LOG_ERROR, "hidden again\n");
    FFmpegLog::SetTarget(nullptr, false);
    // Lines arrive as posted events, so the window sees none of them until the event loop runs
    // here.
    QCoreApplication::processEvents();

    ASSERT_EQ(window.lines.size(), 3u);
    EXPECT_EQ(window.lines[0], "shown %n%s\n");
    EXPECT_EQ(window.lines[1], std::string(FFmpegLog::kLineBytes - 1, 'x'));
    EXPECT_EQ(window.lines[2], "Couldn't connect to server %s\n");
    // Restores FFmpeg's own callback and clears the net log sink so later tests in this binary
    // never post to the destroyed window.
    av_log_set_callback(av_log_default_callback);
    SetNetLogSink(nullptr);
}

}  // namespace
