// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>

#include "net/net_log.h"

namespace pelmora_test {

// The online features' log captured for a test, a "level text" line each. Request threads log too,
// so the text is kept under a lock.
class NetLogCapture {
public:
    // Routes the log here and forgets what was captured before.
    static void Install()
    {
        SetNetLogSink(&Add);
        std::lock_guard lock(Mutex());
        Text().clear();
    }
    static std::string All()
    {
        std::lock_guard lock(Mutex());
        return Text();
    }

private:
    static void Add(int level, const std::string& text)
    {
        std::lock_guard lock(Mutex());
        Text() += std::to_string(level) + " " + text + "\n";
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;  // guards Text()
        return mutex;
    }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
};

}  // namespace pelmora_test
