/*
 * Builds the default headers of a request and a printable form of its fields. The header texts are
 * computed from Config and the current device at the moment of the call, so a set made earlier
 * keeps its old values until it is built again.
 */
#include "CloudClient/int/framework/HttpParam.h"

#include "formats/codec/Utility.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

Value headerValue(const OptionalText& text) {
    return text ? Value(*text) : Value();
}

}  // namespace

// Replaces the whole dictionary, so headers set on this object before the call are gone
// afterwards.
void HttpParam::makeDefaultHead() {
    dictHead_ = Dict::make({
        {HTTPHeaderNames::kContentType, kTextXml},
        {HTTPHeaderNames::kAuthorization, authorizationValue()},
        {kChannelSrc, getChannelValue()},
        {kPragma, kNoCache},
        {kUserAgent, getUserAgentValue()},
    });
}

void HttpParam::makeDefaultHeadWithDeviceId() {
    // This has to come first: it creates the dictionary that the next line writes into.
    makeDefaultHead();
    dictHead_->set(kDeviceID, headerValue(Config::getInstance().strDeviceID()));
}

bool HttpParam::isiPad() {
    return Device::current().isiPad();
}

std::string HttpParam::getChannelValue() {
    return isiPad() ? kiPadChannel : kOtherChannel;
}

std::string HttpParam::getUserAgentValue() {
    const Device& device = Device::current();
    const OptionalText channel = Config::getInstance().channelNumber();
    // A channel "77" ends the text with "Karsto V1.0-77"; a missing or empty one ends it at
    // "Karsto V1.0", with no dangling dash.
    const std::string suffix = channel && !channel->empty() ? format("-%@", *channel) : std::string();
    return format("%@|%@|%@|%@%@", isiPad() ? "iPad" : "iPhone", headerValue(device.model()),
                  format("ios %@", device.systemVersion()), kClientName, suffix);
}

std::string HttpParam::authorizationValue() {
    const Config& config = Config::getInstance();
    const std::string credential =
        format("mobile:%@:%@", headerValue(config.strMobileNumber()), headerValue(config.strAasToken()));
    return "Basic " + Utility::base64Encode(credential).value_or("");
}

std::string HttpParam::description() const {
    std::string text = "{";
    if (strUrl_) text += format("url = %@;\r\n", *strUrl_);
    if (strBody_) text += format("body = %@;\r\n", *strBody_);
    if (dictHead_) text += format("head = %@;\r\n", dictHead_);
    if (strMethod_) text += format("method = %@;\r\n", *strMethod_);
    // Zero is a legal type and is printed, while a timeout of zero is left out.
    text += format("type = %d;\r\n", type_);
    if (timeout_ > 0) text += format("timeout = %d;\r\n", timeout_);
    return text + "}\r\n";
}

}  // namespace velora::cloud
