/*
 * Checks how the client address is chosen from the device's interfaces and how the shared address
 * tables are filled and reset. The interface lists are scripted through a process-wide hook, so a
 * script has to be in place before the code under test reads it and is removed in TearDown. The
 * tables are one shared object: they are reset first, then filled with IP addresses, then with
 * hardware addresses matched by interface name.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBAddressTables.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "platform/foundation/InterfaceAddresses.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

using Entry = InterfaceAddresses::Entry;

// Builds a scripted interface whose numeric address agrees with its text; inet_pton writes it in
// network byte order.
Entry up(const std::string& name, const std::string& address, bool isUp = true) {
    in_addr value{};
    inet_pton(AF_INET, address.c_str(), &value);
    return {name, address, value.s_addr, isUp};
}

class TMBAddressTablesTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;

    void SetUp() override { Paths::setDataDirectory(folder.path().string()); }
    void TearDown() override {
        InterfaceAddresses::script(std::nullopt);
        Paths::setDataDirectory("");
    }

    // Installs the script before the engine is made, so the answer cannot depend on the real
    // interfaces of the machine.
    static std::string clientAddress(std::vector<Entry> entries) {
        InterfaceAddresses::script(InterfaceAddresses::Lists{std::move(entries), {}});
        return std::make_shared<TMBEngine>(MicroblogSettings::kTencentAppKey, "", "")->deviceIPAdress();
    }
};

TEST_F(TMBAddressTablesTest, TheClientAddressFromScriptedInterfaceLists) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::string expected;
    };
    const Case cases[] = {
        {"the second interface", {up("lo", "127.0.0.1"), up("eth0", "10.0.0.8"), up("wlan0", "10.0.0.9")},
         "10.0.0.8"},
        {"interfaces that are down do not count",
         {up("lo", "127.0.0.1"), up("eth0", "10.0.0.8", false), up("wlan0", "192.168.1.4")}, "192.168.1.4"},
        {"an alias and a repeat count as their interface",
         {up("lo", "127.0.0.1"), up("lo:1", "127.0.0.2"), up("eth0", "10.0.0.8"), up("eth0", "10.0.0.7")},
         "10.0.0.8"},
        {"a second loopback is still the second", {up("lo", "127.0.0.1"), up("lo2", "127.0.0.5")}, "127.0.0.5"},
        {"one interface up, not loopback", {up("lo", "127.0.0.1", false), up("eth0", "10.0.0.8")}, "10.0.0.8"},
        {"only loopback", {up("lo", "127.0.0.1")}, "127.0.0.1"},
        {"nothing up", {up("lo", "127.0.0.1", false), up("eth0", "10.0.0.8", false)}, "127.0.0.1"},
        {"no interfaces", {}, "127.0.0.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(clientAddress(c.entries), c.expected) << c.what;
}

TEST_F(TMBAddressTablesTest, TablesHoldThirtyTwoInterfacesWithTheirHardwareAddresses) {
    InterfaceAddresses::Lists lists;
    // Forty interfaces are offered for 32 places, so if0 to if31 fit and if32 to if39 are left
    // out.
    for (int i = 0; i < 40; ++i) lists.ipv4.push_back(up("if" + std::to_string(i), "10.0.1." + std::to_string(i)));
    // Covers a repeated name, where the first address stays, an address of two bytes, and a name
    // that matches no interface in the table.
    lists.hardware = {{"if1", {0xAA, 0xBB, 0xCC, 0x0D, 0x0E, 0x0F}}, {"if1", {1, 1, 1, 1, 1, 1}}, {"if2", {1, 2}},
                      {"nowhere", {1, 2, 3, 4, 5, 6}}};
    InterfaceAddresses::script(lists);
    TMBResetAddressTables();
    TMBCollectIPAddresses();
    TMBCollectHardwareAddresses();
    // A reference to the shared object, so the checks after the second reset see the emptied
    // tables without fetching them again.
    const TMBAddressTables& tables = TMBAddressTables::shared();
    EXPECT_EQ(tables.count, TMBAddressTables::kCapacity);
    EXPECT_EQ(tables.interfaceNames[31], "if31");
    EXPECT_EQ(tables.ipNames[31], "10.0.1.31");
    EXPECT_EQ(tables.ipAddresses[31], lists.ipv4[31].addressValue);
    EXPECT_EQ(tables.hardwareAddresses[1], "AA:BB:CC:0D:0E:0F");
    EXPECT_EQ(tables.hardwareAddresses[2], "") << "a short hardware address is no address";
    EXPECT_EQ(tables.hardwareAddresses[0], "");

    TMBResetAddressTables();
    EXPECT_EQ(tables.count, 0u);
    EXPECT_EQ(tables.interfaceNames[1], "");
}

}  // namespace
}  // namespace velora::app
