#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// Pieces of the cloud server's replies: the root "result" with the code in
// its "resultCode" attribute around ready-made inner XML, and the elements,
// records and counted lists inside it, texts escaped. Stateless.
class XmlReply {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kRootName = "result";
    static constexpr int kSuccess = 0;

    static std::string result(int code, std::string_view innerXml = {});
    // A failure with its "desc".
    static std::string failure(int code, std::string_view description);
    // A failure whose description is also the root's "desc" attribute, where
    // the download reply's reader looks for it.
    static std::string failureDescribedTwice(int code, std::string_view description);
    static std::string element(std::string_view name, std::string_view text);
    // An element holding one element per field, in order, then the extra XML.
    static std::string record(std::string_view name, const Fields& fields, std::string_view moreXml = {});
    // An element with the "length" attribute holding the entries.
    static std::string list(std::string_view name, const std::vector<std::string>& entriesXml);
};

}  // namespace velora::testserver
