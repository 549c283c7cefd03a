// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// Stored service passwords: AES-256-CBC with a random IV in front and an HMAC-SHA256 tag behind,
// in Base64. The keys come from HKDF-SHA256 over the machine id and a random per-user key file
// (created 0600 on first use), so the stored text is useless on another machine or account.

// Where the key material is read from; "" restores the default (/etc/machine-id and
// $XDG_CONFIG_HOME/Pelmora/subtitle-passwords.key). Tests point both at a temporary folder.
void SetPasswordKeyFiles(const std::string& machineIdFile, const std::string& userKeyFile);

// The stored form of `password`; "" for an empty password; nothing when no key could be made.
std::optional<std::string> EncryptPassword(const std::string& password);

// The password of a stored form; "" for ""; nothing when the text was not made with this key.
std::optional<std::string> DecryptPassword(const std::string& stored);
