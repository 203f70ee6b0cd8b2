/*
 * Checks the Disk handler, which builds and reads a single type, 6000. A phone number goes in and
 * becomes an escaped XML request; the reply comes back as a status plus the two disk sizes.
 */
#include "CloudClient/int/business/Disk.h"

#include <gtest/gtest.h>

using namespace velora::cloud;

namespace {

TEST(DiskTest, AcceptsItsBlockAndBuildsOnly6000) {
    Disk disk;
    EXPECT_FALSE(disk.canHandleReq(5999));
    EXPECT_TRUE(disk.canHandleReq(6000));
    EXPECT_TRUE(disk.canHandleReq(6998));
    // The last number of the block is already refused, so the accepted range is 6000 to 6998.
    EXPECT_FALSE(disk.canHandleReq(6999));
    EXPECT_FALSE(disk.createXmlRequest(Dict::make(), 6001));
    EXPECT_EQ(disk.parseXml("<r resultCode=\"0\"/>", 6001, std::make_shared<Dict>()), -1);
}

TEST(DiskTest, RequestForAMobileNumber) {
    Disk disk;
    // Only MSISDN reaches the body; the extra ownerMSISDN is ignored. The markup characters must
    // come out as entities, or the value would break the XML.
    auto param = disk.createXmlRequest(Dict::make({{"MSISDN", "138<&>"}, {"ownerMSISDN", "x"}}), 6000);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/devapp/IUser");
    EXPECT_EQ(param->strMethod(), "POST");
    EXPECT_EQ(param->type(), 6000);
    EXPECT_EQ(param->dictHead()->size(), 5u);
    EXPECT_EQ(param->strBody(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<getDiskInfo><MSISDN>138&lt;&amp;&gt;</MSISDN></getDiskInfo>\n");
}

TEST(DiskTest, Replies) {
    struct Case {
        std::string xml;
        int status;
        std::string description;
    };
    // Only the first diskInfo and the first desc count. Missing disk data is still a success,
    // while a missing resultCode or broken XML gives -1 and an empty dictionary.
    const Case cases[] = {
        {"<r resultCode=\"0\"><diskInfo><diskSize>1024</diskSize><freeDiskSize>512</freeDiskSize></diskInfo>"
         "<diskInfo><diskSize>9</diskSize></diskInfo></r>",
         0, "{\n    resultCode = 0;\n    freeDiskSize = 512;\n    diskSize = 1024;\n}"},
        {"<r resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n}"},
        {"<r resultCode=\"9000\"/>", 9000, "{\n    resultCode = 9000;\n}"},
        {"<r resultCode=\"9000\"><desc>first</desc><desc>second</desc></r>", 9000,
         "{\n    resultCode = 9000;\n    desc = first;\n}"},
        {"<r resultCode=", -1, "{\n}"},
        {"<r/>", -1, "{\n}"},
    };
    Disk disk;
    for (const auto& c : cases) {
        auto dict = std::make_shared<Dict>();
        EXPECT_EQ(disk.parseXml(c.xml, 6000, dict), c.status) << c.xml;
        EXPECT_EQ(Value(dict).description(), c.description) << c.xml;
    }
}

}  // namespace
