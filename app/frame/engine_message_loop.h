// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "engine/pelmora.h"

class QObject;

// The loop function handed to StartMessageLoop: forwards the engine's messages to `target` as
// window messages (100 → 1025, 101 → 1026, 102 → 1032, 105 → 1033, 106 → 1034) without waiting
// for the user-interface thread. wParam carries `serial`, the identity of the engine, so the
// target can drop what an engine it has already closed sent. 1025 carries the first argument as
// lParam and the read thread's result (an int) as payload; the loop ends after it.
MediaPlayer::Pelmora::MessageLoop ForwardEngineMessages(QObject* target, std::uintptr_t serial);
