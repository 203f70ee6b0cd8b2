/*
 * Builds an XML body by appending to one ZXml document; the calls return the writer, so they chain
 * in document order. The class keeps no record of open elements: a caller must close what open or
 * openList began, innermost first, while list closes its own.
 */
#include "CloudClient/int/business/ServiceXmlWriter.h"

#include "platform/foundation/Array.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

ServiceXmlWriter::ServiceXmlWriter(const std::string& declaration) {
    if (!declaration.empty()) xml_.addNodeHead(declaration);
}

ServiceXmlWriter& ServiceXmlWriter::open(const std::string& name) {
    xml_.addNodeHead(name);
    return *this;
}

ServiceXmlWriter& ServiceXmlWriter::close(const std::string& name) {
    xml_.addNodeEnd(name);
    return *this;
}

ServiceXmlWriter& ServiceXmlWriter::value(const std::string& name, const Value& value) {
    xml_.addNode(name, value);
    return *this;
}

ServiceXmlWriter& ServiceXmlWriter::values(const DictRef& dict, std::initializer_list<const char*> keys) {
    // Without a dictionary each key still gets an element, with a nil value, so the body keeps its
    // shape.
    for (const char* key : keys) value(key, dict ? dict->get(key) : Value());
    return *this;
}

ServiceXmlWriter& ServiceXmlWriter::cdata(const std::string& name, const Value& value) {
    xml_.addCDataNode(name, value);
    return *this;
}

ServiceXmlWriter& ServiceXmlWriter::openList(const std::string& name, std::size_t length) {
    xml_.addNodeHeadWithAtti(name);
    xml_.addAttr(kLength, static_cast<unsigned long>(length));
    xml_.completeNodeHeadWithAtti();
    return *this;
}

ServiceXmlWriter& ServiceXmlWriter::list(const std::string& name, const Value& array, const std::string& itemName,
                                         bool asCData) {
    // The length comes from the array walked below, so three entries give 3, and a value that is
    // no array gives 0.
    openList(name, count(array));
    if (auto items = array.array()) {
        for (const auto& item : *items) asCData ? cdata(itemName, item) : value(itemName, item);
    }
    return close(name);
}

ServiceXmlWriter& ServiceXmlWriter::emptyList(const std::string& name) {
    xml_.addNodeHeadWithAtti(name);
    xml_.addAttr(kLength, 0);
    xml_.completeEmptyNodeHeadWithAtti();
    return *this;
}

std::size_t ServiceXmlWriter::count(const Value& array) {
    auto items = array.array();
    return items ? items->size() : 0;
}

}  // namespace velora::cloud
