#pragma once

#include <string>
#include <vector>

#include "formats/xml/TreeXMLElement.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// Small readings of reply elements shared by the catalog and content
// handlers. Every one accepts a missing element and then finds nothing.
class ReplyElements {
public:
    static TreeXMLElementRef firstChild(const TreeXMLElementRef& element, const std::string& name);
    static TreeXMLElementRef lastChild(const TreeXMLElementRef& element, const std::string& name);
    static std::vector<TreeXMLElementRef> childElements(const TreeXMLElementRef& element);
    // Every child element's text under its name; a later one replaces an
    // earlier one of the same name.
    static DictRef childTexts(const TreeXMLElementRef& element);
    // The same for a libxml2 element that has no wrapper.
    static DictRef childTextsOfNode(xmlNodePtr node);
    // The text of the first child of each name, under that name.
    static DictRef firstTexts(const TreeXMLElementRef& element, const std::vector<std::string>& names);
    // The attribute's integer value; 0 when it is missing or not a number.
    static int intAttribute(const TreeXMLElementRef& element, const std::string& name);
};

}  // namespace velora::cloud
