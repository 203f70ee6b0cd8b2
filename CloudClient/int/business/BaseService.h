#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/SpooledReply.h"
#include "formats/xml/TreeXMLDocument.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

class ReplyFileText;

// Common base of the cloud server's service handlers: request records on the
// server's base address, the check of the reply root ("resultCode" and
// "desc"), and conversions of reply elements into dictionaries and lists of
// texts. Stateless; used on the thread of the handler that calls it.
class BaseService {
public:
    static constexpr const char* kTimeoutKey = "Timeout";
    static constexpr const char* kResultCodeKey = "resultCode";
    static constexpr const char* kDescKey = "desc";
    static constexpr const char* kPost = "POST";

    virtual ~BaseService() = default;

    // POST to Config's cloud server address followed by the suffix, with the
    // default headers, the type, and the time-out from "Timeout" when given.
    std::shared_ptr<HttpParam> createHttpParamWithType(int type, const std::string& urlSuffix, const DictRef& dict);
    std::shared_ptr<HttpParam> createHttpParamWithUrl(const std::string& url, int type, const DictRef& dict);

    // Parses the reply into `document` (which keeps the root element alive for
    // the caller) and returns checkXmlResult of its root; the document model's
    // error code (-1) when the text is not XML, -1 when there is no text. A
    // control character that XML 1.0 forbids (as in a name) is read as U+FFFD,
    // here and by parseStreaming.
    int parseRootelement(const OptionalText& xml, std::shared_ptr<TreeXMLDocument>& document, const DictRef& dict);
    // A reading of the whole reply in one pass, without a document: the
    // status, or nothing when the text is not well-formed XML.
    using StreamReading = std::function<std::optional<int>(std::string_view text, const DictRef& dict)>;
    // parseRootelement's checks, logs and failure codes around such a reading.
    int parseStreaming(const OptionalText& xml, const DictRef& dict, const StreamReading& read);
    // The same of a reply written to a file, whose text the reading pulls as it goes.
    using FileReading = std::function<std::optional<int>(ReplyFileText& text, const DictRef& dict)>;
    int parseStreaming(const SpooledReply& xml, const DictRef& dict, const FileReading& read);
    // Stores "resultCode" and, on failure, the last "desc"; returns the code.
    // A root without a numeric code is a failure: -1.
    int checkXmlResult(const TreeXMLElementRef& root, const DictRef& dict);

    void parseElementStringValue(const TreeXMLElementRef& element, const DictRef& dict);
    void parseElementStringValueWithName(const TreeXMLElementRef& element, const std::string& name,
                                         const DictRef& dict);
    ArrayRef parseNodeToDictList(const TreeXMLElementRef& element, const std::string& subnodeName);
    DictRef parseNodeListToDict(const TreeXMLElementRef& element);
    ArrayRef parseNodeToDictListRecursively(const TreeXMLElementRef& element, const std::string& subnodeName);
    DictRef parseNodeListToDictRecursively(const TreeXMLElementRef& element);

    // Stores the root's "resultCode" text and returns its value; -1 when the
    // root has no code or the code is not a number.
    static int readResultCode(const TreeXMLElementRef& root, const DictRef& dict);
    // The reply as a document, or the document model's error code (-1).
    static int parseDocument(const OptionalText& xml, std::shared_ptr<TreeXMLDocument>& document);

    // The text a request value puts into an XML body: empty for a missing one.
    static std::string bodyText(const Value& value);
    // The first child element of that name, or nothing.
    static TreeXMLElementRef firstChild(const TreeXMLElementRef& element, const std::string& name);
    // The serialized document: declaration, root on one line, final line end.
    static std::string serialize(const TreeXMLElementRef& root);

private:
    static int parseDocumentText(std::string_view text, std::shared_ptr<TreeXMLDocument>& document);
    // Logs the reply; false (after logging why) when there is nothing to read.
    static bool canParse(const OptionalText& xml, const DictRef& dict);
    std::shared_ptr<HttpParam> createHttpParam(const OptionalText& url, int type, const DictRef& dict);
    ArrayRef dictList(const TreeXMLElementRef& element, const std::string& subnodeName,
                      DictRef (*convert)(xmlNodePtr));
};

}  // namespace velora::cloud
