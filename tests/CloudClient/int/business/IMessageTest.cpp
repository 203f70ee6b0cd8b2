#include "CloudClient/int/business/IMessage.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/ZNotification.h"
#include "formats/codec/Base64Codec.h"

using namespace velora::cloud;
using namespace velora::formats::codec;

namespace {

constexpr const char* kBoundary = "----=_Part_7";

std::string multipartReply(const std::string& xml, const std::string& base64) {
    const std::string b = kBoundary;
    return "--" + b + "\r\nContent-Type: text/xml\r\n\r\n" + xml + "\r\n--" + b +
           "\r\nContent-Type: application/vnd.wap.mms-message\r\nContent-Transfer-Encoding:Binary\r\n\r\n" + base64 +
           "\r\n--" + b + "--\r\n";
}

void publishBoundary(const std::string& boundary) {
    ZNotification::sharedInstance().notify(IMessage::kBoundaryNotification, nullptr,
                                           Dict::make({{IMessage::kBoundaryNotification, boundary}}));
}

TEST(IMessageTest, AcceptsItsBlockAndBuildsOnlyItsFiveTypes) {
    IMessage handler;
    EXPECT_FALSE(handler.canHandleReq(3999));
    EXPECT_TRUE(handler.canHandleReq(4000));
    EXPECT_TRUE(handler.canHandleReq(4998));
    EXPECT_FALSE(handler.canHandleReq(4999));
    EXPECT_TRUE(handler.createXmlRequest(Dict::make(), 4004));
    EXPECT_FALSE(handler.createXmlRequest(Dict::make(), 4005));
    EXPECT_EQ(handler.parseXml("<result resultCode=\"0\"/>", 4998, std::make_shared<Dict>()), -1);
}

TEST(IMessageTest, DetailRequestGoesToTheExternalInterface) {
    IMessage handler;
    auto param = handler.createXmlRequest(Dict::make({{"account", "138"}, {"msgID", "m1"}}), 4002);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/extIntf/IMessage");
    EXPECT_EQ(param->type(), 4002);
    ASSERT_TRUE(param->strBody());
    EXPECT_NE(param->strBody()->find("<getUniMsgByID><account>138</account><msgID>m1</msgID></getUniMsgByID>"),
              std::string::npos);
}

TEST(IMessageTest, MultipartDetailReplyDecodesTheAttachmentWithThePublishedBoundary) {
    IMessage handler;
    handler.createXmlRequest(Dict::make(), 4002);
    handler.createXmlRequest(Dict::make(), 4002);
    publishBoundary(kBoundary);
    EXPECT_EQ(handler.strBoundary(), kBoundary);

    const std::string payload = "MMS body";
    auto base64 = Base64Codec::stringByEncodingData(
        std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    auto dict = std::make_shared<Dict>();
    EXPECT_EQ(handler.parseXml(multipartReply("<result resultCode=\"0\"></result>", *base64), 4002, dict), 0);
    EXPECT_EQ(dict->get("resultCode").string(), "0");
    EXPECT_EQ(dict->get("MsgAttachmentData").data(), Bytes(payload.begin(), payload.end()));
}

TEST(IMessageTest, MultipartDetailReplyFailures) {
    IMessage handler;
    handler.setStrBoundary(kBoundary);
    struct Case {
        std::string reply;
        int status;
        bool attachment;
    };
    const Case cases[] = {
        {multipartReply("<result resultCode=\"1042\"><desc>t</desc></result>", "TU1T"), -1, false},
        {multipartReply("<result resultCode=\"0\"></result>", "not base64!"), -1, false},
        {"--" + std::string(kBoundary) + "\r\n<result resultCode=\"0\"></result>", 0, false},
        {"--" + std::string(kBoundary) + "\r\nno xml part", -1, false},
        {"<result resultCode=\"0\"></result>", 0, false},
    };
    for (const auto& c : cases) {
        auto dict = std::make_shared<Dict>();
        EXPECT_EQ(handler.parseXml(c.reply, 4002, dict), c.status) << c.reply;
        EXPECT_EQ(dict->contains("MsgAttachmentData"), c.attachment) << c.reply;
    }
}

TEST(IMessageTest, AHandlerThatIsGoneNoLongerObservesTheBoundary) {
    {
        IMessage handler;
        handler.createXmlRequest(Dict::make(), 4002);
    }
    publishBoundary("late");
}

}  // namespace
