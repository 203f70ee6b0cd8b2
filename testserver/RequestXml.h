#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/TreeXMLDocument.h"
#include "formats/TreeXMLElement.h"

// One element of a request body the loopback service received, read the way
// the service reads its requests: children by name, their texts, lists of
// item texts. Elements handed out share the parsed document. One thread.
class RequestXml {
public:
    // Nothing when the body is not XML.
    static std::optional<RequestXml> parse(const std::string& body);

    std::string name() const;
    // The attribute's value; "" when there is none.
    std::string attribute(const std::string& name) const;
    // This element's own text.
    std::string value() const;
    // The text of the first child of that name; "" when there is none.
    std::string text(const std::string& child) const;
    // Nothing when there is no such child.
    std::optional<std::string> optionalText(const std::string& child) const;
    // The child's text read as a decimal number; 0 when it is not one.
    std::int64_t number(const std::string& child) const;
    std::optional<RequestXml> child(const std::string& name) const;
    // Every child element of that name, in document order.
    std::vector<RequestXml> children(const std::string& name) const;
    // The texts of this element's element children.
    std::vector<std::string> childTexts() const;
    // The childTexts() of the first child of that name; none without one.
    std::vector<std::string> items(const std::string& list) const;

private:
    RequestXml(std::shared_ptr<TreeXMLDocument> document, TreeXMLElementRef element);

    std::shared_ptr<TreeXMLDocument> document_;
    TreeXMLElementRef element_;
};
