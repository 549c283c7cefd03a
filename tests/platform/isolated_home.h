// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace pelmora_test {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object, so a
// test never reads or writes the real user's profile, data or sockets.
class IsolatedHome {
public:
    IsolatedHome() : m_root(MakeTempDir())
    {
        for (const char* name : {"config", "data", "runtime", "cache"})
            std::filesystem::create_directories(m_root + "/" + name);
        std::filesystem::permissions(m_root + "/runtime", std::filesystem::perms::owner_all);
        setenv("HOME", m_root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root + "/runtime").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
    }
    ~IsolatedHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Config() const { return m_root + "/config"; }
    std::string Data() const { return m_root + "/data"; }
    std::string Runtime() const { return m_root + "/runtime"; }

private:
    std::string m_root;
};

}  // namespace pelmora_test
