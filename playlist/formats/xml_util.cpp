// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/xml_util.h"

#include <tinyxml2.h>

#include "playlist/formats/text_codec.h"

namespace playlistParser_ {

std::unique_ptr<tinyxml2::XMLDocument> ParseXml(std::string_view data, std::string& error)
{
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc->Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS) {
        // The detail text is appended only when tinyxml2 gives one.
        error = std::string("not well-formed XML: ") + (doc->ErrorStr() ? doc->ErrorStr() : "");
        return nullptr;
    }
    return doc;
}

std::string ElementText(const tinyxml2::XMLElement* element)
{
    // Only the first child counts: for <a><b/>x</a> the result is "", since that child is an
    // element.
    if (!element || !element->FirstChild() || !element->FirstChild()->ToText()) return {};
    const char* text = element->FirstChild()->Value();
    return text ? text : "";
}

const tinyxml2::XMLElement* FirstChildNoCase(const tinyxml2::XMLElement* parent, std::string_view name)
{
    // A null parent gives null; otherwise the first child whose name matches in any ASCII case is
    // returned.
    for (const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        if (EqualsNoCase(e->Name(), name)) return e;
    }
    return nullptr;
}

const char* AttributeNoCase(const tinyxml2::XMLElement* element, std::string_view name)
{
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        // The returned value belongs to the document and is valid only as long as the document
        // lives.
        if (EqualsNoCase(a->Name(), name)) return a->Value();
    }
    return nullptr;
}

}  // namespace playlistParser_
