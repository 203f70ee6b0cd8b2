#pragma once

#include <memory>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Dict.h"
#include "platform/net/HTTPHeaderNames.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The record of one outgoing request of the storage service, filled by a
// service handler and copied into a transport request by the HTTP request
// manager. Its class operations compute what every request carries: the
// default headers, the channel source and the user-agent text, read afresh
// from Config and the device each time.
class HttpParam {
public:
    static constexpr const char* kChannelSrc = "x-zerozu-channelSrc";
    // The service's own spelling, sent as it is.
    static constexpr const char* kPragma = "pragma";
    static constexpr const char* kUserAgent = "x-UserAgent";
    static constexpr const char* kDeviceID = "x-deviceID";
    static constexpr const char* kTextXml = "text/xml";
    static constexpr const char* kNoCache = "no-cache";
    static constexpr const char* kiPadChannel = "10000021";
    static constexpr const char* kOtherChannel = "10000020";
    static constexpr const char* kClientName = "Karsto V1.0";

    const OptionalText& strUrl() const { return strUrl_; }
    void setStrUrl(OptionalText url) { strUrl_ = std::move(url); }
    const DictRef& dictHead() const { return dictHead_; }
    void setDictHead(DictRef head) { dictHead_ = std::move(head); }
    const OptionalText& strBody() const { return strBody_; }
    void setStrBody(OptionalText body) { strBody_ = std::move(body); }
    const OptionalText& strMethod() const { return strMethod_; }
    void setStrMethod(OptionalText method) { strMethod_ = std::move(method); }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int timeout() const { return timeout_; }
    void setTimeout(int seconds) { timeout_ = seconds; }
    // The reply is written to a file and read from there, not kept in memory.
    bool spoolsReply() const { return spoolsReply_; }
    void setSpoolsReply(bool spools) { spoolsReply_ = spools; }

    void makeDefaultHead();
    // The default headers and "x-deviceID" when Config has a device id.
    void makeDefaultHeadWithDeviceId();

    static bool isiPad();
    static std::string getChannelValue();
    static std::string getUserAgentValue();
    // "Basic " and the Base64 of "mobile:<number>:<token>", "(null)" for a
    // value Config does not have.
    static std::string authorizationValue();

    std::string description() const;

private:
    OptionalText strUrl_;
    DictRef dictHead_;
    OptionalText strBody_;
    OptionalText strMethod_;
    int type_ = 0;
    int timeout_ = 0;
    bool spoolsReply_ = false;
};

}  // namespace velora::cloud
