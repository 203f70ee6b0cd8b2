/*
 * Checks what Device says about itself by default, after its properties are set, and after
 * restoreDefaults(). Device::current() is one object shared by the process, so the fixture
 * restores it after each test and no test depends on what another one set. The last two tests
 * cover the UUIDs it makes, by its own generator and by one put in its place.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <unistd.h>

#include "platform/foundation/Device.h"

using namespace velora::platform;

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { Device::current().restoreDefaults(); }
    Device& device = Device::current();
};

TEST_F(DeviceTest, IsiPadReadsTheModel) {
    struct Case {
        std::optional<std::string> model;
        bool iPad;
    };
    // The model only has to begin with "iPad", in exactly this case. No model at all counts as an
    // iPad too.
    for (const Case& c : {Case{"iPad", true}, Case{"iPad Simulator", true}, Case{"iPhone", false},
                          Case{"ipad", false}, Case{std::nullopt, true}}) {
        device.setModel(c.model);
        EXPECT_EQ(device.isiPad(), c.iPad) << c.model.value_or("(none)");
    }
}

TEST_F(DeviceTest, DefaultsDescribeThisProcess) {
    EXPECT_EQ(device.model(), "iPad");
    EXPECT_EQ(device.processIdentifier(), static_cast<int>(getpid()));
    // The name of the test executable, so renaming that target means changing it here and below.
    EXPECT_EQ(device.processName(), "test_platform_foundation");
    device.setSystemVersion("5.1");
    device.setProcessName("Demo");
    device.setMultitaskingSupported(false);
    device.restoreDefaults();
    EXPECT_TRUE(device.isMultitaskingSupported());
    EXPECT_EQ(device.systemVersion(), Device::kDefaultSystemVersion);
    EXPECT_EQ(device.processName(), "test_platform_foundation");
}

TEST_F(DeviceTest, MachineIdiomAndSystemCanBePlayed) {
    EXPECT_EQ(device.machine(), "iPad2,1");
    EXPECT_EQ(device.userInterfaceIdiom(), Device::UserInterfaceIdiom::Pad);
    EXPECT_EQ(device.systemName(), "iPhone OS");
    device.setMachine("iPhone3,1");
    device.setUserInterfaceIdiom(Device::UserInterfaceIdiom::Phone);
    device.setSystemVersion("4.3");
    EXPECT_EQ(device.machine(), "iPhone3,1");
    EXPECT_EQ(device.userInterfaceIdiom(), Device::UserInterfaceIdiom::Phone);
    EXPECT_EQ(device.systemVersion(), "4.3");
    device.restoreDefaults();
    EXPECT_EQ(device.machine(), Device::kDefaultMachine);
    EXPECT_EQ(device.userInterfaceIdiom(), Device::UserInterfaceIdiom::Pad);
}

TEST_F(DeviceTest, UuidsAreRandomVersion4InUpperCase) {
    // The third group begins with the version, 4. The fourth begins with the variant, whose two
    // upper bits are 10, leaving 1000 to 1011, that is 8, 9, A or B.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uuid = device.makeUuid();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    // The set drops duplicates, so 100 entries mean that no UUID came twice.
    EXPECT_EQ(seen.size(), 100u);
}

TEST_F(DeviceTest, UuidGeneratorCanBeReplaced) {
    device.setUuidGenerator([] { return std::string("3F2A9C00-0000-4000-8000-000000000000"); });
    EXPECT_EQ(device.makeUuid().substr(0, 6), "3F2A9C");
    // Null brings the random generator back. Its first six digits match the fixed ones by chance
    // once in 16^6 = 16,777,216 times.
    device.setUuidGenerator(nullptr);
    EXPECT_NE(device.makeUuid().substr(0, 6), "3F2A9C");
}
