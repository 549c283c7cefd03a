// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_start.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

double SecondsOf(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Field 22 of /proc/self/stat: the start time in clock ticks after boot. The command name
// (field 2) may hold spaces, so fields are counted after its closing parenthesis.
double StartSecondsAfterBoot()
{
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && (fields >> field); ++i) {
        if (i == 22) return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return -1;
}

}  // namespace

double MillisecondsSinceProcessStart(double steadySeconds)
{
    const double start = StartSecondsAfterBoot();
    if (start < 0) return -1;
    // steady_clock is CLOCK_MONOTONIC; the start time counts on CLOCK_BOOTTIME.
    const double bootMinusMonotonic = SecondsOf(CLOCK_BOOTTIME) - SecondsOf(CLOCK_MONOTONIC);
    return (steadySeconds + bootMinusMonotonic - start) * 1000.0;
}
