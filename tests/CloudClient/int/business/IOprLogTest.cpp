/*
 * Exercises the operation-log handler directly: which request types it takes, the XML body it
 * builds from a batch of dictionaries, and the status and code it reads from a reply. Each test
 * makes its own handler and passes it dictionaries or reply text, so one test's input does not
 * reach the next.
 */
#include "CloudClient/int/business/IOprLog.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/HttpParam.h"
#include "platform/foundation/Array.h"

using namespace velora::cloud;
using namespace velora::platform;

namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(IOprLogTest, AcceptsItsBlockAndBuildsOnly7001) {
    IOprLog log;
    EXPECT_FALSE(log.canHandleReq(6999));
    EXPECT_TRUE(log.canHandleReq(7000));
    EXPECT_TRUE(log.canHandleReq(7999));
    EXPECT_FALSE(log.canHandleReq(8000));
    // Accepting a type does not mean it can be built: 7002 lies inside the block, yet it gives no
    // request and its reply reads as -1.
    EXPECT_FALSE(log.createXmlRequest(Dict::make(), 7002));
    EXPECT_EQ(log.parseXml("<r resultCode=\"0\"/>", 7002, Dict::make()), -1);
    EXPECT_FALSE(log.respondsToParameterCheck());
}

TEST(IOprLogTest, BatchOfItemsEachWithAllTwentyEightElements) {
    IOprLog log;
    // The second item is empty, which shows that missing keys still produce their elements.
    auto items = Array::make({Dict::make({{"RequestIOprLogKey", "30300032"}, {"RequestIOprLogOther", "a<b&c"},
                                          {"RequestIOprLogOprCount", 3}}),
                              Dict::make()});
    auto param = log.createXmlRequest(Dict::make({{"RequestIOprItemArray", items}}), 7001);
    ASSERT_TRUE(param);

    EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/devapp/ILog");
    EXPECT_EQ(param->strMethod(), "POST");
    EXPECT_EQ(param->type(), 7001);
    EXPECT_EQ(param->timeout(), 0);
    EXPECT_EQ(param->dictHead()->size(), 5u);
    const std::string& body = *param->strBody();
    // With a start position of 0, rfind can match only at the front, so this is a prefix test.
    EXPECT_EQ(body.rfind("<recordOprLogEx><userBehaviorLog length=\"2\"><item><![CDATA[<key>30300032</key>"
                         "<oprStartTime></oprStartTime><time></time>",
                         0),
              0u);
    // Values are escaped even though the item sits in CDATA, so reading the CDATA text as XML
    // gives a<b&c back.
    EXPECT_NE(body.find("<other>a&lt;b&amp;c</other>"), std::string::npos);
    EXPECT_NE(body.find("<oprCount>3</oprCount>"), std::string::npos);
    EXPECT_NE(body.find("<netType></netType>]]></item></userBehaviorLog></recordOprLogEx>"), std::string::npos);
    // 28 elements and the item per item, then the log and the root.
    EXPECT_EQ(occurrences(body, "</"), 2u * (28 + 1) + 2);
    EXPECT_EQ(log.addItem(Dict::make()).size(), log.addItem(nullptr).size());
}

TEST(IOprLogTest, AbsentOrEmptyBatchHasLengthZero) {
    IOprLog log;
    for (const DictRef& dict : {Dict::make(), Dict::make({{"RequestIOprItemArray", Array::make()}})}) {
        EXPECT_EQ(log.createXmlRequest(dict, 7001)->strBody(),
                  "<recordOprLogEx><userBehaviorLog length=\"0\"></userBehaviorLog></recordOprLogEx>");
    }
}

TEST(IOprLogTest, Replies) {
    struct Case {
        std::string xml;
        int status;
        std::string code;
    };
    // The code counts as a number, not as text: "00" and " 0x" both pass as zero, while the output
    // keeps the text unchanged.
    const Case cases[] = {
        {"<result resultCode=\"0\"><desc>ignored</desc></result>", 0, "0"},
        {"<result resultCode=\"00\"/>", 0, "00"},
        {"<result resultCode=\" 0x\"/>", 0, " 0x"},
        {"<result resultCode=\"9310\"/>", -1, "9310"},
        {"<result/>", -1, "(null)"},
        {"not xml", -1, "(null)"},
    };
    IOprLog log;
    for (const auto& c : cases) {
        auto output = Dict::make();
        EXPECT_EQ(log.parseXml(c.xml, 7001, output), c.status) << c.xml;
        EXPECT_EQ(output->get("ResponseIOprLogCode").description(), c.code) << c.xml;
        EXPECT_LE(output->size(), 1u);
    }
}

}  // namespace
