/*
 * Reads the machine's network interfaces, relying on a Linux loopback named "lo", and then
 * replaces them with a scripted list. The script is state shared by the static calls, so it stays
 * in force until it is cleared.
 */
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
    // Address values are in network byte order, hence htonl on the host constant.
    EXPECT_EQ(loopback->addressValue, htonl(INADDR_LOOPBACK));
    EXPECT_TRUE(loopback->isUp);
    for (const auto& entry : entries) {
        // Parsing the text again proves that both forms of each entry describe the same address.
        in_addr parsed{};
        ASSERT_EQ(inet_pton(AF_INET, entry.address.c_str(), &parsed), 1) << entry.address;
        EXPECT_EQ(parsed.s_addr, entry.addressValue) << entry.name;
    }
}

TEST(InterfaceAddressesTest, HardwareAddressesComeFromThePacketEntries) {
    auto hardware = InterfaceAddresses::hardware();
    auto loopback = std::find_if(hardware.begin(), hardware.end(),
                                 [](const InterfaceAddresses::HardwareEntry& entry) { return entry.name == "lo"; });
    ASSERT_NE(loopback, hardware.end());
    // Loopback has no real hardware address and reports six zero bytes.
    EXPECT_EQ(loopback->address, std::vector<std::uint8_t>(6, 0));
}

TEST(InterfaceAddressesTest, AScriptStandsForTheMachineUntilCleared) {
    // The scripted value matches its text byte by byte: 0x0A, 0x01, 0x02 and 0x03 are 10.1.2.3.
    InterfaceAddresses::script(InterfaceAddresses::Lists{{{"wlan0", "10.1.2.3", htonl(0x0A010203), false}},
                                                         {{"wlan0", {1, 2, 3, 4, 5, 6}}}});
    ASSERT_EQ(InterfaceAddresses::ipv4().size(), 1u);
    EXPECT_FALSE(InterfaceAddresses::ipv4()[0].isUp);
    EXPECT_EQ(InterfaceAddresses::hardware()[0].address, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    InterfaceAddresses::script(std::nullopt);
    EXPECT_NE(InterfaceAddresses::ipv4()[0].name, "wlan0");
}
