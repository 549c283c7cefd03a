// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// tinyxml2 helpers shared by the XML playlist readers.
namespace playlistParser_ {

// Parses with entity processing on and white space preserved. tinyxml2 expands only the five
// predefined entities and character references and bounds element nesting, so hostile documents
// end in an error instead of a blow-up. Returns nullptr with `error` set when not well-formed.
std::unique_ptr<tinyxml2::XMLDocument> ParseXml(std::string_view data, std::string& error);

// The text of an element when its first child is text, else "".
std::string ElementText(const tinyxml2::XMLElement* element);

// Child lookups and attribute values with the names compared without case (real files mix cases).
const tinyxml2::XMLElement* FirstChildNoCase(const tinyxml2::XMLElement* parent, std::string_view name);
const char* AttributeNoCase(const tinyxml2::XMLElement* element, std::string_view name);

}  // namespace playlistParser_
