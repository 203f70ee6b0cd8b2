#pragma once

#include <functional>
#include <string>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/business/ServiceXmlWriter.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of the message records, types 4000 to 4004 (accepts
// 4000 to 4998): add, delete, detail, list and correspondents. Requests are
// XML bodies whose values are escaped; replies become flat dictionaries of
// texts and lists of dictionaries. The detail reply (4002) may come as a
// multipart body whose boundary the HTTP request manager publishes under
// "ResponseMessageBoundary" just before the reply is parsed; the handler keeps
// the last one in strBoundary and decodes the MMS message that the reply
// carries as Base64 into its parts ("MsgAttachmentData", PduPart objects).
// Main thread.
class IMessage : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestAddMsg = 4000;
    static constexpr int CloudRequestDelCatalogMsg = 4001;
    static constexpr int CloudRequestGetUniMsgByID = 4002;
    static constexpr int CloudRequestGetUniMsg = 4003;
    static constexpr int CloudRequestGetMsgContacts = 4004;
    static constexpr int kLastAcceptedType = 4998;
    static constexpr const char* kBoundaryNotification = "ResponseMessageBoundary";
    static constexpr const char* kAttachmentKey = "MsgAttachmentData";
    static constexpr const char* kResultStart = "<result resultCode=";
    static constexpr const char* kResultEnd = "</result>";
    static constexpr const char* kBinaryHeader = "Content-Transfer-Encoding:Binary";

    IMessage() = default;
    ~IMessage() override;
    IMessage(const IMessage&) = delete;
    IMessage& operator=(const IMessage&) = delete;

    bool canHandleReq(int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    void setBoundary(const Notification& notification);
    const std::string& strBoundary() const { return strBoundary_; }
    void setStrBoundary(std::string boundary) { strBoundary_ = std::move(boundary); }

    std::shared_ptr<HttpParam> createAddMsgXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createDeleteMsgXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetMsgByIDXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetMsgXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetMsgContactXmlRequest(const DictRef& dict);

    int parseAddMsgXml(const OptionalText& xml, const DictRef& output);
    int parseDeleteMsgXml(const OptionalText& xml, const DictRef& output);
    // The 4002 entry: a plain reply, or the XML part and the MMS message of
    // a multipart one.
    int parseGetMsgByIDXmlEx(const OptionalText& xml, const DictRef& output);
    int parseGetMsgByIDXml(const OptionalText& xml, const DictRef& output);
    int parseGetMsgXml(const OptionalText& xml, const DictRef& output);
    int parseGetMsgContactXml(const OptionalText& xml, const DictRef& output);

    // Stores the text of the element's first child named `key` under `key`;
    // nothing when there is no such child.
    static void getXmlNode(const TreeXMLElementRef& element, const DictRef& output, const std::string& key);

private:
    using BodyWriter = std::function<void(ServiceXmlWriter&)>;
    using ReplyReader = std::function<int(const TreeXMLElementRef& root)>;

    std::string strBoundary_;
    bool observingBoundary_ = false;

    std::shared_ptr<HttpParam> framedRequest(const DictRef& dict, int type, const BodyWriter& children);
    // The reply frame: "resultCode", and the first "desc" on failure; a
    // success goes on with the type's reader, whose status is returned.
    int parseFramed(const OptionalText& xml, const DictRef& output, const ReplyReader& read);
    // The reply and the dictionary around a parse, in the log.
    int parseLogged(const OptionalText& xml, const DictRef& output, const std::function<int()>& parse);
    static int readList(const TreeXMLElementRef& root, const DictRef& output);
    int parseAttachment(const std::string& rest, const DictRef& output);
    void observeBoundary();
};

}  // namespace velora::cloud
