// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_unpack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

namespace {

// Output buffer handed to each inflate call; the limit is checked once per buffer, before its
// bytes are appended, so the output never passes the limit.
constexpr std::size_t kInflateStep = 32768;
constexpr std::size_t kZipReadStep = 8192;

// Compares as unsigned bytes, since char may be signed; data shorter than the signature never
// matches.
bool StartsWith(const std::string& data, std::initializer_list<unsigned char> signature)
{
    if (data.size() < signature.size()) return false;
    return std::equal(signature.begin(), signature.end(), data.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

// Inflates a gzip (windowBits 15 + 32) or zlib (15) stream. An inflate error ends the stream and
// keeps what was produced; output beyond the limit fails.
bool Inflate(const std::string& data, int windowBits, std::size_t limit, std::string& out, std::string& error)
{
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) {
        error = "inflate failed";
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string chunk(kInflateStep, '\0');
    bool ok = true;
    // Each pass refills the 32 KiB buffer: a 100 KiB stream takes passes of 32, 32, 32 and 4 KiB,
    // the last returning Z_STREAM_END. Any code but Z_OK, or a pass that produced nothing, stops
    // the loop.
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - z.avail_out;
        if (out.size() + produced > limit) {
            error = "unpacked data larger than the limit";
            ok = false;
            break;
        }
        out.append(chunk.data(), produced);
        if (rc != Z_OK || produced == 0) break;
    }
    inflateEnd(&z);
    return ok;
}

// A private temporary file holding the archive, removed when this goes.
class TempArchiveFile {
public:
    // mkstemp creates the file under a unique name, owner-only; without a temporary directory the
    // pattern falls back to /tmp.
    explicit TempArchiveFile(const std::string& data)
    {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        std::string pattern = (ec ? std::string("/tmp") : dir.string()) + "/plmXXXXXX";
        const int fd = mkstemp(pattern.data());
        // On failure the path stays empty, Ok() is false and the destructor removes nothing.
        if (fd < 0) return;
        m_path = pattern;
        std::size_t written = 0;
        while (written < data.size()) {
            const ssize_t n = write(fd, data.data() + written, data.size() - written);
            // A write error or a write of nothing ends the copy; the short count leaves Ok()
            // false, but the path is already set, so the file is still removed.
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        m_ok = written == data.size();
        close(fd);
    }
    ~TempArchiveFile()
    {
        if (!m_path.empty()) unlink(m_path.c_str());
    }
    TempArchiveFile(const TempArchiveFile&) = delete;
    TempArchiveFile& operator=(const TempArchiveFile&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_ok = false;
};

bool UnpackZip(const std::string& data, const UnpackLimits& limits, std::vector<UnpackedFile>& files,
               std::string& error)
{
    // minizip opens archives by path, so the bytes go through a temporary file first.
    TempArchiveFile temp(data);
    if (!temp.Ok()) {
        error = "cannot write a temporary file";
        return false;
    }
    // Declared after `temp`, so on every return the archive is closed before the destructor of
    // `temp` unlinks the file.
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(temp.Path().c_str()), &unzClose);
    if (!zip) {
        error = "not a readable ZIP archive";
        return false;
    }
    unz_global_info64 global{};
    // A failure to read the archive's header is reported under the same message as an entry count
    // above the limit.
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK || global.number_entry > limits.maxEntries) {
        error = "ZIP archive with too many entries";
        return false;
    }
    std::size_t total = 0;
    std::string chunk(kZipReadStep, '\0');
    // A failure to read an entry's header or to open it ends the listing with success, keeping the
    // entries read so far.
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        const std::string entryName(name);
        // Entries whose names are under four characters or lack a listed extension are skipped
        // without being read.
        if (entryName.size() < 4 || !HasArchiveSubtitleExtension(entryName)) continue;
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) break;
        UnpackedFile file{entryName, {}};
        bool readError = false;
        for (;;) {
            const int n = unzReadCurrentFile(zip.get(), chunk.data(), static_cast<unsigned>(chunk.size()));
            if (n < 0) {
                readError = true;
                break;
            }
            if (n == 0) break;
            total += static_cast<std::size_t>(n);
            if (total > limits.maxTotalBytes) {
                unzCloseCurrentFile(zip.get());
                error = "unpacked data larger than the limit";
                return false;
            }
            file.data.append(chunk.data(), static_cast<std::size_t>(n));
        }
        unzCloseCurrentFile(zip.get());
        // An entry that failed to read is dropped and ends the listing; the call still succeeds.
        if (readError) break;
        files.push_back(std::move(file));
    }
    return true;
}

bool UnpackRar(const std::string& data, const UnpackLimits& limits, std::vector<UnpackedFile>& files,
               std::string& error)
{
    // Read from memory: no temporary file, no path to hand over.
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), &archive_read_free);
    // Only the RAR formats are enabled, so any other archive fails to open here.
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    if (archive_read_open_memory(reader.get(), data.data(), data.size()) != ARCHIVE_OK) {
        error = "not a readable RAR archive";
        return false;
    }
    std::size_t total = 0;
    std::size_t entries = 0;
    archive_entry* entry = nullptr;
    std::string chunk(kZipReadStep, '\0');
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        // Every header counts, skipped ones too, so a long listing stops at the limit.
        if (++entries > limits.maxEntries) {
            error = "RAR archive with too many entries";
            return false;
        }
        const char* name = archive_entry_pathname(entry);
        const std::string entryName = name ? name : "";
        if (entryName.size() < 4 || !HasArchiveSubtitleExtension(entryName)) continue;
        UnpackedFile file{entryName, {}};
        la_ssize_t n = 0;
        // archive_read_data returns the bytes read, 0 at the entry's end and a negative value on
        // failure.
        while ((n = archive_read_data(reader.get(), chunk.data(), chunk.size())) > 0) {
            total += static_cast<std::size_t>(n);
            if (total > limits.maxTotalBytes) {
                error = "unpacked data larger than the limit";
                return false;
            }
            file.data.append(chunk.data(), static_cast<std::size_t>(n));
        }
        if (n < 0) break;  // a failed extraction ends the listing
        files.push_back(std::move(file));
    }
    return true;
}

}  // namespace

bool HasArchiveSubtitleExtension(const std::string& name)
{
    static const char* const kExtensions[] = {".srt", ".sub", ".smi", ".psb", ".ssa", ".ass",
                                              ".idx", ".usf", ".xss", ".txt", ".rt",  ".sup"};
    // The extension is taken from the last dot: "movie.en.SRT" gives ".SRT", lower-cased below to
    // ".srt"; a name without a dot fails.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

bool UnpackSubtitle(const std::string& data, const std::string& name, std::vector<UnpackedFile>& files,
                    std::string& error, const UnpackLimits& limits)
{
    // Both outputs are reset first, so nothing from an earlier call survives.
    files.clear();
    error.clear();
    bool ok = true;
    if (StartsWith(data, {0x1F, 0x8B}) || StartsWith(data, {0x78, 0x01}) || StartsWith(data, {0x78, 0x5E}) ||
        StartsWith(data, {0x78, 0x9C}) || StartsWith(data, {0x78, 0xDA})) {
        UnpackedFile file{name, {}};
        // A first byte 0x78 selects zlib window bits (15), the other signature gzip (15 + 32); the
        // inflated file keeps the download's name.
        ok = Inflate(data, data[0] == 0x78 ? 15 : 15 + 32, limits.maxTotalBytes, file.data, error);
        // An inflate error midway keeps the bytes produced and succeeds; an empty result adds no
        // file and ends as "no subtitle".
        if (ok && !file.data.empty()) files.push_back(std::move(file));
    } else if (StartsWith(data, {0x50, 0x4B, 0x03, 0x04})) {
        ok = UnpackZip(data, limits, files, error);
    } else if (StartsWith(data, {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}) ||
               StartsWith(data, {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00})) {
        ok = UnpackRar(data, limits, files, error);
    } else if (data.size() > limits.maxTotalBytes) {
        ok = false;
        error = "download larger than the limit";
    } else if (!data.empty()) {
        files.push_back({name, data});
    }
    // Empty entries, such as a zero-length file in a ZIP, are dropped before the result is judged.
    files.erase(std::remove_if(files.begin(), files.end(), [](const UnpackedFile& f) { return f.data.empty(); }),
                files.end());
    if (!ok) {
        // A failure clears any files already taken, so callers see all or nothing.
        files.clear();
        return false;
    }
    if (files.empty()) {
        // Empty input, or input that unpacked to nothing, fails with its own text.
        error = data.empty() ? "empty download" : "no subtitle in the download";
        return false;
    }
    return true;
}
