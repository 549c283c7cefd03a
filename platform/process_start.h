// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Milliseconds since this process was created (by the kernel's start time of the process, which
// includes loading the shared libraries before main), for start-up figures in the log. Negative
// when the start time cannot be read. `steadySeconds` is a time point of std::chrono::steady_clock
// in seconds.
double MillisecondsSinceProcessStart(double steadySeconds);
