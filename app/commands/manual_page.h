// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The manual page pelmora(1) in roff, made from the same tables as "--help" and the menus: the
// switches of the command line and every command's default key.
std::string ManualPage(const char* version);
