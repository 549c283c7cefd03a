// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/xml_import_parsers.h"

#include <tinyxml2.h>

#include "playlist/formats/text_codec.h"
#include "playlist/formats/xml_util.h"

namespace playlistParser_ {

namespace {

using tinyxml2::XMLElement;

// An element whose first child is not text leaves the field as it was.
void AssignText(const XMLElement* element, std::string& field)
{
    if (element->FirstChild() && element->FirstChild()->ToText()) field = ElementText(element);
}

ASXInfo_ ReadAsxEntry(const XMLElement* entry)
{
    ASXInfo_ info;
    // Children are read in order, so a later SourceURL param or ref href replaces an earlier
    // location. A param that carries both SourceURL and DisplayArtist sets only the location.
    for (const XMLElement* child = entry->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string_view name = child->Name();
        if (EqualsNoCase(name, "param")) {
            if (const char* url = AttributeNoCase(child, "SourceURL"))
                info.location = url;
            else if (const char* artist = AttributeNoCase(child, "DisplayArtist"))
                info.artist = artist;
        } else if (EqualsNoCase(name, "title")) {
            AssignText(child, info.title);
        } else if (EqualsNoCase(name, "author")) {
            AssignText(child, info.author);
        } else if (EqualsNoCase(name, "ref")) {
            if (const char* href = AttributeNoCase(child, "href")) info.location = href;
        }
    }
    return info;
}

// Entries stand in the root or inside "repeat" blocks, in any case of their names.
void CollectAsxEntries(const XMLElement* parent, std::vector<ASXInfo_>& out)
{
    // Recursing in place keeps document order: the entries inside a repeat block land where the
    // block stands.
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (EqualsNoCase(e->Name(), "entry"))
            out.push_back(ReadAsxEntry(e));
        else if (EqualsNoCase(e->Name(), "repeat"))
            CollectAsxEntries(e, out);
    }
}

std::string AfterLastSeparator(std::string_view path)
{
    // Both slash kinds count as separators: "C:\Music\a.mp3" gives "a.mp3". A name with no
    // separator gives "", not the name.
    const size_t pos = path.find_last_of("\\/");
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(pos + 1));
}

// Parses the document and gives its first element; nullptr (and the reason in `error`) when there is none.
const XMLElement* Root(std::string_view data, std::unique_ptr<tinyxml2::XMLDocument>& doc, std::string& error)
{
    // `error` is cleared first, so after a success it stays empty unless the caller sets it.
    error.clear();
    doc = ParseXml(data, error);
    const XMLElement* root = doc ? doc->FirstChildElement() : nullptr;
    // Parse failures already carry ParseXml's message; this line covers a parsed document that has
    // no element.
    if (doc && !root) error = "no root element";
    return root;
}

}  // namespace

bool playlistParserASX::Read(std::string_view data)
{
    // The entries are cleared first, so a failed read leaves an empty list.
    entries.clear();
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    const XMLElement* root = Root(data, doc, error);
    if (!root) return false;
    CollectAsxEntries(root, entries);
    if (entries.empty()) error = "no entry";
    return !entries.empty();
}

bool playlistParserWPL::Read(std::string_view data)
{
    entries.clear();
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    const XMLElement* root = Root(data, doc, error);
    // Element names must match their exact case here, unlike ASX, and only the first body is
    // searched.
    const XMLElement* body = root ? root->FirstChildElement("body") : nullptr;
    const XMLElement* seq = body ? body->FirstChildElement("seq") : nullptr;
    if (!seq) {
        // When root is null, `error` already holds the parse message.
        if (root) error = "no body/seq element";
        return false;
    }
    // Media of every seq, not only the first.
    for (; seq; seq = seq->NextSiblingElement("seq")) {
        for (const XMLElement* media = seq->FirstChildElement("media"); media; media = media->NextSiblingElement()) {
            const char* src = media->Attribute("src");
            if (!src) continue;
            // The title is the file name part of the src.
            entries.push_back({src, AfterLastSeparator(src)});
        }
    }
    if (entries.empty()) error = "no media element with a src";
    return !entries.empty();
}

bool playlistParserB4S::Read(std::string_view data)
{
    entries.clear();
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    const XMLElement* root = Root(data, doc, error);
    const XMLElement* playlist = root ? root->FirstChildElement("playlist") : nullptr;
    const XMLElement* first = playlist ? playlist->FirstChildElement("entry") : nullptr;
    if (!first) {
        if (root) error = "no playlist/entry element";
        return false;
    }
    for (const XMLElement* entry = first; entry; entry = entry->NextSiblingElement()) {
        const char* playstring = entry->Attribute("Playstring");
        std::string location = playstring ? playstring : "";
        // Only the "file:" prefix goes; the scheme of an address stays.
        if (StartsWithNoCase(location, "file:")) location.erase(0, 5);
        // Entries with an empty location or with no Name element are skipped; they do not make the
        // read fail.
        if (location.empty()) continue;
        const XMLElement* name = entry->FirstChildElement("Name");
        if (!name) continue;
        // A missing Length element gives "" and so a length of 0.
        entries.push_back({location, ElementText(name), ParseInt64(ElementText(entry->FirstChildElement("Length")))});
    }
    if (entries.empty()) error = "no entry with a Playstring and a Name";
    return !entries.empty();
}

}  // namespace playlistParser_
