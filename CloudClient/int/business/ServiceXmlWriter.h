#pragma once

#include <initializer_list>
#include <string>

#include "formats/xml/ZXml.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The request bodies of the catalog, content and transfer services: a ZXml
// document with no blanks between elements, whose values come from the
// request dictionary (a missing value gives an empty element). One document.
class ServiceXmlWriter {
public:
    static constexpr const char* kStandaloneHead = "?xml version='1.0' encoding='UTF-8' standalone='no' ?";
    static constexpr const char* kPlainHead = "?xml version='1.0' encoding='UTF-8'?";
    static constexpr const char* kLength = "length";

    // Opens the document with the declaration written as an element head;
    // none for an empty one.
    explicit ServiceXmlWriter(const std::string& declaration = kStandaloneHead);

    ServiceXmlWriter& open(const std::string& name);
    ServiceXmlWriter& close(const std::string& name);
    ServiceXmlWriter& value(const std::string& name, const Value& value);
    // One value element per key, each named by its key.
    ServiceXmlWriter& values(const DictRef& dict, std::initializer_list<const char*> keys);
    ServiceXmlWriter& cdata(const std::string& name, const Value& value);
    // An opening tag with the "length" attribute.
    ServiceXmlWriter& openList(const std::string& name, std::size_t length);
    // A list element with one item element per entry of the array (none
    // and length 0 for a missing one), plain or in CDATA sections.
    ServiceXmlWriter& list(const std::string& name, const Value& array, const std::string& itemName,
                           bool asCData = false);

    // A self-closing list element with "length" 0.
    ServiceXmlWriter& emptyList(const std::string& name);

    const std::string& text() const { return xml_.getXml(); }

    static std::size_t count(const Value& array);

private:
    ZXml xml_;
};

}  // namespace velora::cloud
