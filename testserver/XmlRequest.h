#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// A request body of the cloud server as the loopback service reads it,
// through libxml2 alone: the root element's name, its plain children's texts,
// and its list elements (entries as texts or as records of texts). A view of
// a nested element reads that element's children the same way. The parser
// never reaches the network and expands no entity a DTD declares; bodies
// above kLargestBody (below libxml2's own input limits) are refused unread.
// An element's text is the text and CDATA below it. Copies and views share
// the parsed document. One thread at a time.
class XmlRequest {
public:
    using Record = std::map<std::string, std::string>;

    static constexpr std::size_t kLargestBody = 8 * 1024 * 1024;

    // Nothing when the body is not well-formed XML or is too large.
    static std::optional<XmlRequest> parse(std::string_view body);

    std::string rootName() const;
    // A view of the first child of that name; nothing when there is none.
    std::optional<XmlRequest> child(std::string_view name) const;
    // Views of every child of that name, in document order.
    std::vector<XmlRequest> children(std::string_view name) const;
    // The viewed element's own text, and an attribute's ("" when absent).
    std::string value() const;
    std::string attribute(std::string_view name) const;
    // The text of the first child of that name read as a decimal number; 0
    // when it is absent or not one.
    std::int64_t number(std::string_view name) const;
    // The text of the first child of that name; empty when absent.
    std::string text(std::string_view name) const;
    bool has(std::string_view name) const;
    // The viewed element's children by name.
    Record childTexts() const;
    // The texts of the entries of the list element of that name; the
    // occurrence counts lists that share a name, from 0.
    std::vector<std::string> texts(std::string_view listName, std::string_view entryName,
                                   std::size_t occurrence = 0) const;
    // Each entry's children by name.
    std::vector<Record> records(std::string_view listName, std::string_view entryName) const;
    // The "length" a list element announces; nothing when the list is absent
    // or the attribute is not a number.
    std::optional<std::size_t> announcedLength(std::string_view listName, std::size_t occurrence = 0) const;

private:
    std::shared_ptr<xmlDoc> document_;
    // The element whose children the reads look at: the root, or a child.
    const xmlNode* element_;

    XmlRequest(std::shared_ptr<xmlDoc> document, const xmlNode* element)
        : document_(std::move(document)), element_(element) {}
    XmlRequest view(const xmlNode* element) const { return XmlRequest(document_, element); }
    // The element's child elements of that name, in document order.
    static std::vector<const xmlNode*> elements(const xmlNode* parent, std::string_view name);
};

}  // namespace velora::testserver
