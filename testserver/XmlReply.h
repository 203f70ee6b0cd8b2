#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// Pieces of the loopback service's XML replies: the cloud server's root
// "result" with the code in its "resultCode" attribute around ready-made
// inner XML, and elements with attributes, records and counted lists. Texts
// and attribute values are escaped here; inner XML is taken as given.
// Stateless.
class XmlReply {
public:
    // Names and texts in order: an element's attributes, or a record's fields.
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kRootName = "result";
    static constexpr int kSuccess = 0;

    static std::string result(int code, std::string_view innerXml = {});
    // A failure with its "desc".
    static std::string failure(int code, std::string_view description);
    // A failure whose description is also the root's "desc" attribute, where
    // the download reply's reader looks for it.
    static std::string failureDescribedTwice(int code, std::string_view description);
    // An element around the text.
    static std::string element(std::string_view name, std::string_view text);
    // An element with attributes around the inner XML.
    static std::string tagged(std::string_view name, const Fields& attributes, std::string_view innerXml);
    // An element with attributes and no content, closed in its start tag.
    static std::string empty(std::string_view name, const Fields& attributes);
    // An element holding one element per field, in order, then the extra XML.
    static std::string record(std::string_view name, const Fields& fields, std::string_view moreXml = {});
    // An element with the "length" attribute holding the entries.
    static std::string list(std::string_view name, const std::vector<std::string>& entriesXml);
    // The text with the five characters XML reserves written as references.
    static std::string escaped(std::string_view text);
};

}  // namespace velora::testserver
