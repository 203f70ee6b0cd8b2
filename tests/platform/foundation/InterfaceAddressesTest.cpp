#include "platform/foundation/InterfaceAddresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace velora::platform;

TEST(InterfaceAddressesTest, ListsTheLoopbackInterfaceUp) {
    auto entries = InterfaceAddresses::ipv4();
    auto loopback = std::find_if(entries.begin(), entries.end(),
                                 [](const InterfaceAddresses::Entry& entry) { return entry.address == "127.0.0.1"; });
    ASSERT_NE(loopback, entries.end());
    EXPECT_EQ(loopback->name, "lo");
    EXPECT_EQ(loopback->addressValue, htonl(INADDR_LOOPBACK));
    EXPECT_TRUE(loopback->isUp);
    for (const auto& entry : entries) {
        in_addr parsed{};
        ASSERT_EQ(inet_pton(AF_INET, entry.address.c_str(), &parsed), 1) << entry.address;
        EXPECT_EQ(parsed.s_addr, entry.addressValue) << entry.name;
    }
}
