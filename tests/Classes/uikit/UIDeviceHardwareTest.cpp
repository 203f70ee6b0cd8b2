/*
 * Sets a machine identifier and a model name on the shared Device and checks what is derived from
 * them: a type number, and from that names, codes and a mask of capability bits. The same mask
 * answers single capability questions and yields the list of capability names. The later tests
 * read memory, disk and network figures from the running Linux system, so they check limits or
 * fixed fallbacks instead of exact sizes. Device and the environment are shared by the process,
 * and TearDown restores both.
 */
#include "Classes/uikit/UIDeviceHardware.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/Device.h"

using namespace velora::app;
using namespace velora::platform;

namespace {

class UIDeviceHardwareTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a changed machine or interface name does not reach the next
    // one.
    void TearDown() override {
        Device::current().restoreDefaults();
        unsetenv(UIDeviceHardware::kWifiInterfaceVariable);
    }

    UIDeviceHardware device;
};

}  // namespace

TEST_F(UIDeviceHardwareTest, TheDefaultDeviceIsAFutureIpadWithArmv7) {
    EXPECT_EQ(device.platform(), "iPad2,1");
    EXPECT_EQ(device.getSysInfoByName("hw.machine"), "iPad2,1");
    EXPECT_EQ(device.platformType(), 21u);
    EXPECT_EQ(device.platformString(), "Future iPad");
    EXPECT_TRUE(device.platformHasCapability(UIDeviceHardware::kArmv7Capability));
}

TEST_F(UIDeviceHardwareTest, MachineIdentifiersGiveTypesNamesAndCodes) {
    // Each row gives the two inputs, then the expected results. Matching is exact about case and
    // length: "iphone3,1" and "x86_64" both end as type 0. Within a family, a known identifier has
    // its own type, while iPhone3,3 falls to "Future iPhone" and iPhone4,1 to "Unknown iPhone",
    // which lacks armv7. For "x86" the model decides between types 1 and 2.
    struct Case {
        const char* machine;
        const char* model;
        unsigned type;
        const char* name;
        const char* code;
        bool armv7;
    };
    const char* unknown = "Unknown device in the iPhone/iPod family";
    const Case cases[] = {
        {"iPad1,1", "iPad", 13, "iPad 1G", "K48", true},
        {"iPad2,7", "iPad", 21, "Future iPad", unknown, true},
        {"iPad3,4", "iPad", 17, "Unknown iPad", unknown, false},
        {"iPhone1,1", "iPhone", 4, "iPhone 1G", "M68", false},
        {"iPhone1,2", "iPhone", 5, "iPhone 3G", "N82", false},
        {"iPhone2,1", "iPhone", 6, "iPhone 3GS", "N88", true},
        {"iPhone3,1", "iPhone", 7, "iPhone 4", "N90", true},
        {"iPhone3,3", "iPhone", 19, "Future iPhone", unknown, true},
        {"iPhone4,1", "iPhone", 15, "Unknown iPhone", "Unknown iPhone", false},
        {"iPod1,1", "iPod touch", 8, "iPod touch 1G", "N45", false},
        {"iPod2,1", "iPod touch", 9, "iPod touch 2G", "N72", false},
        {"iPod2,2", "iPod touch", 10, unknown, unknown, false},
        {"iPod3,1", "iPod touch", 11, "iPod touch 3G", "N18", true},
        {"iPod4,1", "iPod touch", 12, "iPod touch 4G", "N80", true},
        {"iPod4,2", "iPod touch", 20, "Future iPod", unknown, true},
        {"iPod5,1", "iPod touch", 16, "Unknown iPod", "Unknown iPod", false},
        {"iFPGA", "iPhone", 18, "iFPGA", unknown, false},
        {"x86", "iPhone Simulator", 2, "iPhone Simulator", "iPhone Simulator", false},
        {"i386", "iPad Simulator", 3, "iPad Simulator", "iPhone Simulator", false},
        {"x86", "Simulator", 1, "iPhone Simulator", "iPhone Simulator", false},
        {"x86_64", "iPhone Simulator", 0, unknown, unknown, false},
        {"", "iPad", 0, unknown, unknown, false},
        {"iphone3,1", "iPhone", 0, unknown, unknown, false},
    };
    for (const Case& c : cases) {
        // One UIDeviceHardware object serves all rows, so its answers must follow Device at each
        // call and not be remembered from the first.
        Device::current().setMachine(c.machine);
        Device::current().setModel(std::string(c.model));
        EXPECT_EQ(device.platformType(), c.type) << c.machine;
        EXPECT_EQ(device.platformString(), c.name) << c.machine;
        EXPECT_EQ(device.platformCode(), c.code) << c.machine;
        EXPECT_EQ(device.platformHasCapability(UIDeviceHardware::kArmv7Capability), c.armv7) << c.machine;
        EXPECT_EQ(device.platformCapabilities(), UIDeviceHardware::platformCapabilities(c.type)) << c.machine;
        // A mask of 0 asks for no bits, so the answer is true even for type 0, which has no
        // capabilities.
        EXPECT_TRUE(device.platformHasCapability(0)) << c.machine;
    }
}

// Types 0 and 22 have an empty mask. Types 14 and 21 differ only in bits 1 and 8.
TEST_F(UIDeviceHardwareTest, CapabilityMasksByType) {
    EXPECT_EQ(UIDeviceHardware::platformCapabilities(0), 0u);
    EXPECT_EQ(UIDeviceHardware::platformCapabilities(1), 0x000650A0u);
    EXPECT_EQ(UIDeviceHardware::platformCapabilities(7), 0xEBFFFFFFu);
    EXPECT_EQ(UIDeviceHardware::platformCapabilities(14), 0x1BFE7DE2u);
    EXPECT_EQ(UIDeviceHardware::platformCapabilities(21), 0x1BFE7CE0u);
    EXPECT_EQ(UIDeviceHardware::platformCapabilities(22), 0u);

    Device::current().setMachine("iPhone3,1");
    // Every bit of the device's own mask, and one it lacks (bit 28).
    EXPECT_TRUE(device.platformHasCapability(0xEBFFFFFF));
    // All requested bits must be present: the device has the armv7 bit, but the missing bit 28
    // makes the whole answer false.
    EXPECT_FALSE(device.platformHasCapability(0x10000000 | UIDeviceHardware::kArmv7Capability));
}

TEST_F(UIDeviceHardwareTest, CapabilityNamesRunFromBitZeroUpward) {
    Device::current().setMachine("iPad1,1");
    // Names come in rising bit order, and bits that are not set are skipped without leaving a gap.
    const std::vector<std::string> names = device.capabilityArray();
    EXPECT_EQ(names, (std::vector<std::string>{
                         "WiFi", "Accelerometer", "Location Services", "Built-in Microphone",
                         "External Microphone Support", "OpenGL ES 1.1", "OpenGL ES 2.x", "Built-in Speaker",
                         "Accessibility", "VoiceOver", "Voice Control", "Brightness Sensor", "Peer to Peer Bluetooth",
                         "The armv7 instruction set", "AAC Encoding", "Basic Bluetooth", "Nike",
                         "Physical volume rocker", "Enhanced Multitouch"}));

    Device::current().setMachine("iPhone3,1");
    // The mask 0xEBFFFFFF lacks only bits 26 and 28, so 30 of its 32 bits give a name, and the
    // last name belongs to bit 31.
    EXPECT_EQ(device.capabilityArray().size(), 30u);
    EXPECT_EQ(device.capabilityArray().back(), "Front-Facing Camera");
    // An identifier outside the known families has no capability bits, so the list is empty.
    Device::current().setMachine("Pixel 7");
    EXPECT_TRUE(device.capabilityArray().empty());
}

TEST_F(UIDeviceHardwareTest, HardwareFiguresComeFromLinuxOrAreZero) {
    EXPECT_GT(device.totalMemory(), 0u);
    EXPECT_GT(device.userMemory(), 0u);
    // Figures with no value here come back as 0, and an unanswered name as an empty string, so
    // callers get no error to handle.
    EXPECT_EQ(device.busFrequency(), 0u);
    EXPECT_EQ(device.maxSocketBufferSize(), 0u);
    EXPECT_EQ(device.getSysInfo(1), 0u);
    EXPECT_EQ(device.getSysInfo(99), 0u);
    EXPECT_EQ(device.getSysInfoByName("kern.hostname"), "");

    // The disk sizes are optional values, so they are checked before being dereferenced below.
    ASSERT_TRUE(device.totalDiskSpace());
    ASSERT_TRUE(device.freeDiskSpace());
    EXPECT_GT(*device.totalDiskSpace(), 0u);
    EXPECT_LE(*device.freeDiskSpace(), *device.totalDiskSpace());
}

TEST_F(UIDeviceHardwareTest, HardwareAddressOfTheNamedInterface) {
    // On Linux the loopback interface has a hardware address of six zero bytes, written here as
    // twelve digits without separators.
    setenv(UIDeviceHardware::kWifiInterfaceVariable, "lo", 1);
    EXPECT_EQ(device.macaddress(), "000000000000");
}

TEST_F(UIDeviceHardwareTest, MissingInterfaceGivesNoAddressAndSaysWhy) {
    setenv(UIDeviceHardware::kWifiInterfaceVariable, "velora-none0", 1);
    ::testing::internal::CaptureStdout();
    // A missing interface gives no value at all, which keeps it distinct from the all-zero address
    // of loopback. The reason goes to standard output, which is why that stream is captured before
    // the call.
    EXPECT_EQ(device.macaddress(), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error: if_nametoindex error\n");
}
