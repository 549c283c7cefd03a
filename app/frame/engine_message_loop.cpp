// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/engine_message_loop.h"

#include <memory>

#include "platform/window_message.h"

MediaPlayer::Pelmora::MessageLoop ForwardEngineMessages(QObject* target, std::uintptr_t serial)
{
    // The engine (and with it this loop) ends before its window does.
    QObject* window = target;
    // The loop returns -1 at once if there is no engine or window. Otherwise it keeps taking
    // messages while Take returns 1, and returns whatever other value stops it.
    return [window, serial](MediaPlayer::Pelmora* engine) -> int {
        if (!engine || !window) return -1;
        MediaPlayer::EngineMessage message;
        int ret;
        while ((ret = engine->Messages().Take(&message, true)) == 1) {
            // The payload is freed before the switch. Only the plain fields what, arg1 and arg2
            // are read afterwards.
            MediaPlayer::MessageQueue::FreePayload(&message);
            switch (message.what) {
                case MediaPlayer::kMsgEnded:
                    // arg2 is copied into a newly allocated int that travels as the payload.
                    // Returning 0 ends the loop after the end message.
                    PostWindowMessage(window, WindowMessages::kPlaybackEnded, serial, message.arg1,
                                      std::make_shared<int>(message.arg2));
                    return 0;
                case MediaPlayer::kMsgRefresh:
                    PostWindowMessage(window, WindowMessages::kVideoRefresh, serial, 0);
                    break;
                case MediaPlayer::kMsgPlaying:
                    PostWindowMessage(window, WindowMessages::kPlaybackStarted, serial, 0);
                    break;
                case MediaPlayer::kMsgSeekDone:
                    PostWindowMessage(window, WindowMessages::kSeekDone, serial, message.arg1);
                    break;
                case MediaPlayer::kMsgSubtitlesFound:
                    PostWindowMessage(window, WindowMessages::kSubtitleSearchDone, serial, message.arg1);
                    break;
                // Messages of any other kind are dropped without being forwarded.
                default:
                    break;
            }
        }
        return ret;
    };
}
