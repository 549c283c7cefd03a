// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding). With `lineLength`, a line feed follows every
// `lineLength` output characters.
std::string Base64Encode(std::string_view bytes, std::size_t lineLength = 0);

// Decodes leniently: characters outside the alphabet are skipped and decoding stops at the first "=".
std::string Base64Decode(std::string_view text);
