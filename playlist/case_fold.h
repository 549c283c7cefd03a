// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text as the search box and type-ahead compare it: every letter in its lower-case form, in any
// script ("É" and "é", "Ж" and "ж", "Σ", "σ" and "ς" fold alike). UTF-8 in and out; bytes that are no
// valid UTF-8 pass unchanged.
std::string FoldCase(std::string_view utf8);
