// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Telling addresses from file names, and file URIs to and from paths (Unix forms).
namespace playlistParser_ {

// An address: uriparser accepts it and it has a scheme of at least two characters
// (a Linux path is a valid relative URI, and "C:" is a drive, not a scheme).
bool IsUrl(std::string_view text);

// Starts with a scheme of at least two characters and ":" (also when the rest is no valid URI).
bool HasSchemePrefix(std::string_view text);

// Starts with "file:" in any case.
bool IsFileUri(std::string_view text);

// The file name of a file URI, its escapes decoded once ("+" stays a plus); "" when it is no file URI.
std::string FileUriToPath(std::string_view uri);

// An absolute path becomes "file://" + the escaped path; a relative one only escaped.
std::string PathToFileUri(std::string_view path);

// "%" and two hexadecimal digits become that byte; anything else, a lone "%" too, stays.
std::string PercentDecode(std::string_view text);

}  // namespace playlistParser_
