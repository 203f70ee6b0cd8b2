#pragma once

#include <span>
#include <string>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of the message records, types 4000 to 4004 (accepts
// 4000 to 4998). The detail reply (4002) may come as a multipart body whose
// boundary the HTTP request manager publishes under "ResponseMessageBoundary"
// just before the reply is parsed; the handler keeps the last one in
// strBoundary and decodes the reply's Base64 attachment. Main thread.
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
    static constexpr const char* kXmlHead = "?xml version='1.0' encoding='UTF-8' standalone='no' ?";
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

    std::shared_ptr<HttpParam> createGetMsgByIDXmlRequest(const DictRef& dict);
    // The 4002 entry: a plain reply, or the XML part and the attachment of a
    // multipart one.
    int parseGetMsgByIDXmlEx(const OptionalText& xml, const DictRef& output);

private:
    std::string strBoundary_;
    bool observingBoundary_ = false;

    // The frame of every body; the children come from the dictionary in order.
    std::shared_ptr<HttpParam> createFramedRequest(const DictRef& dict, int type,
                                                   std::span<const char* const> children);
    // The reply frame: "resultCode", and the first "desc" on failure.
    int parseFrame(const OptionalText& xml, const DictRef& output);
    int parseAttachment(const std::string& rest, const DictRef& output);
    void observeBoundary();
};

}  // namespace velora::cloud
