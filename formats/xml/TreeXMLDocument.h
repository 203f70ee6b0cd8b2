#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/TreeXMLStringCache.h"
#include "platform/foundation/Value.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

// A parsed or built XML document. It owns its libxml2 tree; every wrapper
// handed out from it borrows the tree and must not outlive it. Parsing reads
// CDATA as text, drops blank text and does not recover from errors. One
// thread at a time.
class TreeXMLDocument {
public:
    ~TreeXMLDocument();
    TreeXMLDocument(const TreeXMLDocument&) = delete;
    TreeXMLDocument& operator=(const TreeXMLDocument&) = delete;

    // None, with error code -1, when the text is empty or not well-formed.
    // The options are accepted for the callers' sake; parsing is always the same.
    static std::shared_ptr<TreeXMLDocument> initWithXMLString(std::string_view text, unsigned options,
                                                              ErrorRef* error);
    static std::shared_ptr<TreeXMLDocument> initWithData(std::span<const std::uint8_t> data, unsigned options,
                                                         ErrorRef* error);
    // A version 1.0 document whose root is a copy of the element.
    static std::shared_ptr<TreeXMLDocument> initWithRootElement(const TreeXMLElement& element);

    TreeXMLElementRef rootElement() const;
    std::optional<Bytes> XMLData() const;
    void setVersion(const std::optional<std::string>& version);
    void setCharacterEncoding(const std::optional<std::string>& encoding);
    std::optional<TreeXMLNodes> nodesForXPath(std::string_view xpath, ErrorRef* error) const;
    std::optional<TreeXMLNodes> nodesForXPathNamespaces(std::string_view xpath, const XPathNamespaces* namespaces,
                                                        ErrorRef* error) const;
    std::string description() const;

    TreeXMLStringCache& stringsCache() { return stringsCache_; }
    // Keeps a node taken out of the tree alive until the document goes.
    void keepRemovedNode(xmlNodePtr node);
    // The document that made this libxml2 document (through its _private field).
    static TreeXMLDocument* fromXMLDoc(xmlDocPtr doc);

private:
    explicit TreeXMLDocument(xmlDocPtr doc);
    void addStringsCacheToDoc();
    // The document's text in the encoding, or in its own when none is given.
    std::optional<Bytes> dump(const char* encoding) const;

    xmlDocPtr xmlDoc_;
    TreeXMLStringCache stringsCache_;
    std::vector<xmlNodePtr> removedNodes_;
};

}  // namespace velora::formats::xml
