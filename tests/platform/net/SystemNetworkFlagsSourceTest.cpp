#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>

#include "platform/net/SystemNetworkFlagsSource.h"

using namespace velora::platform::net;

namespace {

class CellularSettingTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv(SystemNetworkFlagsSource::kCellularInterfacesVariable); }
};

}  // namespace

TEST_F(CellularSettingTest, DefaultPatternsAndOverride) {
    ::unsetenv(SystemNetworkFlagsSource::kCellularInterfacesVariable);
    for (const char* name : {"wwan0", "rmnet_data1", "ppp0"}) EXPECT_TRUE(SystemNetworkFlagsSource::isCellularInterface(name)) << name;
    for (const char* name : {"eth0", "wlan0", "lo", ""}) EXPECT_FALSE(SystemNetworkFlagsSource::isCellularInterface(name)) << name;

    ::setenv(SystemNetworkFlagsSource::kCellularInterfacesVariable, "usb?,,eth1", 1);
    EXPECT_TRUE(SystemNetworkFlagsSource::isCellularInterface("usb0"));
    EXPECT_TRUE(SystemNetworkFlagsSource::isCellularInterface("eth1"));
    EXPECT_FALSE(SystemNetworkFlagsSource::isCellularInterface("wwan0"));
    EXPECT_FALSE(SystemNetworkFlagsSource::isCellularInterface("usb10"));
}

TEST(SystemNetworkFlagsSourceTest, OwnAddressIsLocalAndDirect) {
    SystemNetworkFlagsSource source;
    std::uint32_t flags = 0;
    ASSERT_TRUE(source.flagsFor(ReachabilityTarget{"", inet_addr("127.0.0.1")}, flags));
    EXPECT_EQ(flags, kReachabilityFlagReachable | kReachabilityFlagIsLocalAddress | kReachabilityFlagIsDirect);
}
