// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/password_protection.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include "net/base64.h"
#include "net/net_log.h"

namespace {

// The user key file must hold exactly this many bytes, or UserKey() rejects it.
constexpr std::size_t kUserKeyBytes = 32;
constexpr std::size_t kIvBytes = 16;
// Only the first 16 bytes of the 32-byte HMAC-SHA256 are stored and compared.
constexpr std::size_t kTagBytes = 16;

// Both halves come from one 64-byte HKDF output: cipher is bytes 0 to 31, mac bytes 32 to 63.
struct Keys {
    std::array<unsigned char, 32> cipher;
    std::array<unsigned char, 32> mac;
};

// Guards the key file paths and the keys derived from them.
std::mutex g_keyLock;
std::string g_machineIdFile;
std::string g_userKeyFile;
// Empty until first use; SetPasswordKeyFiles() empties it again, so the next call derives the keys
// anew.
std::optional<Keys> g_keys;

std::string DefaultUserKeyFile()
{
    // The environment is read, never written, once the player runs.
    const char* config = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
    const char* home = std::getenv("HOME");               // NOLINT(concurrency-mt-unsafe)
    // XDG_CONFIG_HOME when set and non-empty, else HOME plus "/.config", else "./.config" when
    // HOME is unset too.
    std::filesystem::path base = config && *config ? config : std::string(home ? home : ".") + "/.config";
    return (base / "Pelmora" / "subtitle-passwords.key").string();
}

std::string ReadSmallFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[256];
    // Reads in 256-byte chunks and stops once 4096 bytes or more are held; a missing file gives
    // "".
    while (in && text.size() < 4096) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

std::string MachineId(const std::string& configured)
{
    // A configured path replaces both default locations instead of being tried before them.
    const std::vector<std::string> paths = configured.empty()
                                               ? std::vector<std::string>{"/etc/machine-id", "/var/lib/dbus/machine-id"}
                                               : std::vector<std::string>{configured};
    for (const std::string& path : paths) {
        std::string id = ReadSmallFile(path);
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        // The first file with content after trimming trailing newlines and spaces wins.
        if (!id.empty()) return id;
    }
    return {};
}

// The user's secret: read, or created with fresh random bytes readable by the user alone.
std::optional<std::string> UserKey(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // O_EXCL makes only one caller create the file; on EEXIST the existing file is read instead,
    // and any other error fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::array<unsigned char, kUserKeyBytes> key;
        const bool ok = RAND_bytes(key.data(), key.size()) == 1 &&
                        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
        ::close(fd);
        // A failed random draw or short write removes the file, so a later call does not read a
        // broken key.
        if (!ok) {
            ::unlink(path.c_str());
            return std::nullopt;
        }
    } else if (errno != EEXIST) {
        return std::nullopt;
    }
    struct stat st {};
    // Group or other permission bits on an existing file are removed before it is read.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077)) ::chmod(path.c_str(), 0600);
    std::string key = ReadSmallFile(path);
    if (key.size() != kUserKeyBytes) return std::nullopt;
    return key;
}

std::optional<Keys> DeriveKeys(const std::string& machineId, const std::string& userKey)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    static const char kSalt[] = "Pelmora subtitle service passwords";
    static const char kInfo[] = "aes-256-cbc + hmac-sha256";
    // The machine id and the user key go into HKDF-SHA256 together, a NUL byte between them.
    // Moving the key file to another machine, or changing the machine id, therefore gives other
    // keys.
    const std::string secret = machineId + '\0' + userKey;
    unsigned char out[64];
    std::size_t length = sizeof out;
    // Any OpenSSL step failing, or an output shorter than 64 bytes, gives no keys at all.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(kSalt), sizeof kSalt - 1) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(secret.data()),
                                   static_cast<int>(secret.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(kInfo), sizeof kInfo - 1) <= 0 ||
        EVP_PKEY_derive(ctx.get(), out, &length) <= 0 || length != sizeof out)
        return std::nullopt;
    Keys keys;
    std::copy(out, out + 32, keys.cipher.begin());
    std::copy(out + 32, out + 64, keys.mac.begin());
    // The raw output is wiped once it has been split into the two keys.
    OPENSSL_cleanse(out, sizeof out);
    return keys;
}

std::optional<Keys> CurrentKeys()
{
    std::lock_guard lock(g_keyLock);
    // A failed derivation leaves g_keys empty, so the next call tries again. The file work runs
    // under g_keyLock, so concurrent first calls derive only once.
    if (!g_keys) {
        const std::optional<std::string> userKey =
            UserKey(g_userKeyFile.empty() ? DefaultUserKeyFile() : g_userKeyFile);
        if (!userKey) {
            NetLog(kNetLogError, "Cannot read or create the key file for stored passwords");
            return std::nullopt;
        }
        g_keys = DeriveKeys(MachineId(g_machineIdFile), *userKey);
    }
    return g_keys;
}

std::array<unsigned char, 32> Tag(const Keys& keys, const std::string& ivAndCipherText)
{
    std::array<unsigned char, 32> tag{};
    unsigned int length = 0;
    // The MAC covers the IV and the ciphertext together, so changing either byte range fails the
    // check in DecryptPassword().
    HMAC(EVP_sha256(), keys.mac.data(), static_cast<int>(keys.mac.size()),
         reinterpret_cast<const unsigned char*>(ivAndCipherText.data()), ivAndCipherText.size(), tag.data(), &length);
    return tag;
}

// AES-256-CBC of `in` in the direction asked; nothing when OpenSSL refuses (a wrong padding included).
std::optional<std::string> Cipher(bool encrypt, const Keys& keys, const unsigned char* iv, const std::string& in)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // CBC padding adds up to one 16-byte block, and 32 spare bytes cover it. The string is cut to
    // the real length afterwards.
    std::string out(in.size() + 32, '\0');
    int written = 0, last = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keys.cipher.data(), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

}  // namespace

void SetPasswordKeyFiles(const std::string& machineIdFile, const std::string& userKeyFile)
{
    std::lock_guard lock(g_keyLock);
    g_machineIdFile = machineIdFile;
    g_userKeyFile = userKeyFile;
    g_keys.reset();
}

std::optional<std::string> EncryptPassword(const std::string& password)
{
    // An empty password is stored as "" without touching the key file.
    if (password.empty()) return std::string();
    const std::optional<Keys> keys = CurrentKeys();
    if (!keys) return std::nullopt;
    unsigned char iv[kIvBytes];
    if (RAND_bytes(iv, sizeof iv) != 1) return std::nullopt;
    const std::optional<std::string> cipherText = Cipher(true, *keys, iv, password);
    if (!cipherText) return std::nullopt;
    // Blob layout: 16 bytes IV, then the padded ciphertext, then 16 bytes of tag.
    std::string blob(reinterpret_cast<const char*>(iv), sizeof iv);
    blob += *cipherText;
    const auto tag = Tag(*keys, blob);
    blob.append(reinterpret_cast<const char*>(tag.data()), kTagBytes);
    // A 5-byte password gives 16 bytes of ciphertext, a 48-byte blob and 64 Base64 characters.
    return Base64Encode(blob);
}

std::optional<std::string> DecryptPassword(const std::string& stored)
{
    if (stored.empty()) return std::string();
    const std::optional<Keys> keys = CurrentKeys();
    if (!keys) return std::nullopt;
    const std::string blob = Base64Decode(stored);
    // 48 bytes is the smallest valid blob: IV, one cipher block and the tag.
    if (blob.size() < kIvBytes + 16 + kTagBytes) return std::nullopt;
    const std::string signedPart = blob.substr(0, blob.size() - kTagBytes);
    const auto tag = Tag(*keys, signedPart);
    // The tag is checked in constant time before anything is decrypted. A mismatch, from other
    // keys or altered text, gives nothing.
    if (CRYPTO_memcmp(tag.data(), blob.data() + signedPart.size(), kTagBytes) != 0) return std::nullopt;
    // The IV is read from the blob's first 16 bytes, and the ciphertext lies between it and the
    // tag.
    return Cipher(false, *keys, reinterpret_cast<const unsigned char*>(blob.data()), signedPart.substr(kIvBytes));
}
