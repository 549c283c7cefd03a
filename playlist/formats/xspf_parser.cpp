// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/xspf_parser.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstring>
#include <limits>

#include "playlist/formats/text_codec.h"
#include "playlist/formats/uri_util.h"
#include "playlist/formats/xml_util.h"

namespace playlistParser_ {

namespace {

// Written as the default namespace and the "po" prefix of the exported root; reading does not
// check either of them.
constexpr const char* kXspfNamespace = "http://xspf.org/ns/0/";
constexpr const char* kOwnNamespace = "urn:pelmora:playlist";

// Escapes in a relative reference are decoded; a "%" that starts no escape keeps the text as it is
// (plain relative paths are common in real files).
bool HasOnlyValidEscapes(std::string_view text)
{
    // For example "a%20b" passes, while "100%" and "a%zz" fail, so LocationFromXspf keeps those
    // two as written.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
    }
    return true;
}

}  // namespace

std::string LocationFromXspf(std::string_view location)
{
    if (IsFileUri(location)) {
        std::string path = FileUriToPath(location);
        // A file URI that uriparser cannot convert is returned as written.
        return path.empty() ? std::string(location) : path;
    }
    // Addresses and anything with a scheme prefix are never decoded. A relative "a%20b.mp3"
    // becomes "a b.mp3".
    if (IsUrl(location) || HasSchemePrefix(location) || !HasOnlyValidEscapes(location)) return std::string(location);
    std::string decoded = PercentDecode(location);
    // Decoding that would give invalid UTF-8, such as "%FF", falls back to the original text.
    return IsValidUtf8(decoded) ? decoded : std::string(location);
}

std::string LocationToXspf(std::string_view location)
{
    // A path that starts with "/" is always converted, and empty input stays empty.
    if (location.empty() || (location[0] != '/' && (IsUrl(location) || HasSchemePrefix(location))))
        return std::string(location);
    std::string uri = PathToFileUri(location);
    return uri.empty() ? std::string(location) : uri;
}

bool playlistParserXSPF::Read(std::string_view data)
{
    entries.clear();
    error.clear();
    const auto doc = ParseXml(data, error);
    if (!doc) return false;
    // The document's first element must be named playlist; element names here are case-sensitive.
    const tinyxml2::XMLElement* playlist = doc->FirstChildElement("playlist");
    if (!playlist) {
        error = "no playlist element";
        return false;
    }
    const tinyxml2::XMLElement* trackList = playlist->FirstChildElement("trackList");
    if (!trackList) {
        error = "no trackList element";
        return false;
    }
    for (const tinyxml2::XMLElement* track = trackList->FirstChildElement("track"); track;
         track = track->NextSiblingElement("track")) {
        // One pass over the children (long lists make repeated lookups show); the first of a name counts.
        const tinyxml2::XMLElement* fields[6] = {};
        static constexpr const char* kNames[6] = {"location", "title", "creator", "album", "duration", "trackNum"};
        for (const tinyxml2::XMLElement* child = track->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char* name = child->Name();
            for (int i = 0; i < 6; ++i) {
                if (!fields[i] && std::strcmp(name, kNames[i]) == 0) {
                    fields[i] = child;
                    break;
                }
            }
        }
        // A track with no location text is skipped; the other fields are optional and read as
        // empty or 0.
        std::string location = ElementText(fields[0]);
        if (location.empty()) continue;
        XSPFInfo_ info;
        info.location = LocationFromXspf(location);
        info.title = ElementText(fields[1]);
        info.creator = ElementText(fields[2]);
        info.album = ElementText(fields[3]);
        const int64_t ms = ParseInt64(ElementText(fields[4]));
        // Milliseconds become microseconds, clamped to ±(max/1000)*1000 so the multiplication
        // cannot overflow: "215000" gives 215000000.
        constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
        info.duration = ms > kLimit ? kLimit * 1000 : (ms < -kLimit ? -kLimit * 1000 : ms * 1000);
        const int64_t number = ParseInt64(ElementText(fields[5]));
        // Track numbers outside the int32 range become 0 instead of being truncated.
        info.trackNumber = number > INT32_MAX || number < INT32_MIN ? 0 : static_cast<int32_t>(number);
        entries.push_back(std::move(info));
    }
    if (entries.empty()) error = "no track with a location";
    return !entries.empty();
}

std::string playlistParserXSPF::Write() const
{
    // An empty list writes nothing, not even an empty playlist.
    if (entries.empty()) return {};
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* root = doc.NewElement("playlist");
    root->SetAttribute("xmlns", kXspfNamespace);
    root->SetAttribute("xmlns:po", kOwnNamespace);
    root->SetAttribute("version", version);
    doc.InsertEndChild(root);
    root->InsertNewChildElement("title")->SetText("Pelmora");
    tinyxml2::XMLElement* trackList = root->InsertNewChildElement("trackList");
    // An empty value still writes its element, only without text.
    auto text = [](tinyxml2::XMLElement* parent, const char* name, const std::string& value) {
        tinyxml2::XMLElement* e = parent->InsertNewChildElement(name);
        if (!value.empty()) e->SetText(value.c_str());
    };
    for (const XSPFInfo_& r : entries) {
        tinyxml2::XMLElement* track = trackList->InsertNewChildElement("track");
        text(track, "location", r.location);
        text(track, "title", r.title);
        text(track, "creator", r.creator);
        text(track, "album", r.album);
        text(track, "trackNum", std::to_string(r.trackNumber));
        // Both numbers are always written, so a zero track number appears as "0".
        text(track, "duration", std::to_string(r.duration));
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating NUL, which is left out of the view; the returned lines end
    // in CR LF.
    return ToCrLf(std::string_view(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

}  // namespace playlistParser_
