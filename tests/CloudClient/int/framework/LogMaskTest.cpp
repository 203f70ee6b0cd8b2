/*
 * Checks that secrets are replaced by a fixed mask before anything is logged. The rules build on
 * each other: a name is judged secret or not, then the values under such names are masked in
 * addresses, in nested dictionaries and in whole request records, while bodies shrink to a byte
 * count. Harmless neighbours must stay readable, and the objects being shown must keep their real
 * values.
 */
#include "CloudClient/int/framework/LogMask.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/HttpParam.h"
#include "platform/foundation/Array.h"

using namespace velora::cloud;
using namespace velora::platform;

namespace {

constexpr const char* kMask = LogMask::kMask;

TEST(LogMaskTest, SecretNamesWhateverTheirCase) {
    for (const char* name : {"Authorization", "proxy-authorization", "X-WSSE", "ssic", "st", "v4digest", "secinfo",
                             "password", "newPwd", "dycpwd", "credential", "Cookie", "Set-Cookie", "GetCookie",
                             "x-app-sessionid", "appSessionID", "RequestLoginPassword", "Tolvan4AasToken", "AasToken",
                             "RequestFeedBackToken", "token"}) {
        EXPECT_TRUE(LogMask::isSecretName(name)) << name;
    }
    // Near misses: "state" begins with the secret name "st", and "appid" starts like
    // "appSessionID", yet both stay visible. A short name must not match as a mere part of a
    // longer one.
    for (const char* name : {"Content-Type", "Range", "MSISDN", "catalogID", "appid", "service", "state", "type",
                             "once", "contentName"}) {
        EXPECT_FALSE(LogMask::isSecretName(name)) << name;
    }
}

// A masked value runs to the next "&", "#" or the end, so the "==" inside "C1==" goes with it.
// "test" and "first" end in "st" but are not that parameter, and an empty value is masked too.
TEST(LogMaskTest, SecretParametersOfAddressesAndTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://h/login.xml?appid=v&credential=C1==&type=t", std::string("https://h/login.xml?appid=v&credential=") +
                                                                    kMask + "&type=t"},
        {"https://h/validate.json?st=T1&once=1", std::string("https://h/validate.json?st=") + kMask + "&once=1"},
        {"/p?account=1&password=abc#frag", std::string("/p?account=1&password=") + kMask + "#frag"},
        {"domains=a&v4digest=FF00", std::string("domains=a&v4digest=") + kMask},
        {"url = https://h/x?test=1&first=2", "url = https://h/x?test=1&first=2"},
        {"https://h/x?token=", std::string("https://h/x?token=") + kMask},
        {"no parameters", "no parameters"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(LogMask::url(text), shown) << text;
}

// The tags and text count 4 + 2 + 5 = 11 bytes. A missing body gives nil, which keeps it apart
// from an empty one.
TEST(LogMaskTest, BodiesShowOnlyTheirLength) {
    EXPECT_EQ(LogMask::body(std::string("<st>T1</st>")).string(), "<11 bytes>");
    EXPECT_TRUE(LogMask::body(std::nullopt).isNil());
}

// Covers a secret directly in the dictionary, one in a dictionary inside an array, one inside an
// address and one in a nested header.
TEST(LogMaskTest, DictionariesAreCopiedWithSecretsMaskedAtAnyDepth) {
    auto header = Dict::make({{"Authorization", "Basic c2VjcmV0"}, {"Range", "bytes=0-9"}});
    auto input = Dict::make({{"RequestLoginPassword", "pw"},
                             {"list", Array::make({Dict::make({{"st", "T1"}, {"name", "a"}})})},
                             {"upUrl", "http://h/up?token=T2"},
                             {"header", header}});
    const Value shown = LogMask::value(input);
    EXPECT_EQ(shown["RequestLoginPassword"].string(), kMask);
    EXPECT_EQ(shown["list"][0]["st"].string(), kMask);
    EXPECT_EQ(shown["list"][0]["name"].string(), "a");
    EXPECT_EQ(shown["upUrl"].string(), std::string("http://h/up?token=") + kMask);
    EXPECT_EQ(shown["header"]["Authorization"].string(), kMask);
    EXPECT_EQ(shown["header"]["Range"].string(), "bytes=0-9");
    // The original header still holds its credential, so masking did not write through to the
    // shared nested dictionary.
    EXPECT_EQ(header->get("Authorization").string(), "Basic c2VjcmV0");
}

// "C1" is planted in the address, the body and the Cookie header, so one search covers all three;
// "QUJD" stands for the Authorization header alone.
TEST(LogMaskTest, ARequestRecordShowsNoSecretOfItsAddressHeadersOrBody) {
    HttpParam param;
    param.setStrUrl("https://h/login.xml?credential=C1&once=1");
    param.setStrBody("<root><dycpwd>C1</dycpwd></root>");
    param.setDictHead(Dict::make({{"Authorization", "Basic QUJD"}, {"Cookie", "C1"}}));
    param.setType(1010);
    const std::string shown = LogMask::param(param);
    EXPECT_EQ(shown.find("C1"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("QUJD"), std::string::npos) << shown;
    EXPECT_NE(shown.find("type = 1010"), std::string::npos) << shown;
    // The record itself keeps its full address after being shown.
    EXPECT_EQ(*param.strUrl(), "https://h/login.xml?credential=C1&once=1");
}

}  // namespace
