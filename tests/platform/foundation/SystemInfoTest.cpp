/*
 * Checks two kinds of lookup: names that give text, such as the machine identifier set on the
 * current device, and selectors that give numbers, such as the memory of the Linux host. Both give
 * nothing when they have no answer.
 */
#include "platform/foundation/SystemInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/Device.h"

using namespace velora::platform;

TEST(SystemInfoTest, MachineIsTheDevicesIdentifier) {
    EXPECT_EQ(SystemInfo::valueByName("hw.machine"), "iPad2,1");
    Device::current().setMachine("iPad1,1");
    EXPECT_EQ(SystemInfo::valueByName(SystemInfo::kMachineName), "iPad1,1");
    // The device is shared by the whole process, so a changed identifier would otherwise reach
    // later tests.
    Device::current().restoreDefaults();
    EXPECT_EQ(SystemInfo::valueByName("hw.model"), std::nullopt);
}

TEST(SystemInfoTest, HardwareNumbersComeFromLinux) {
    // Both factors are widened first, so the product is reckoned in 64 bits even where long has
    // 32.
    std::uint64_t physical = std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(SystemInfo::hardwareValue(SystemInfo::kPhysicalMemory), physical);
    auto user = SystemInfo::hardwareValue(SystemInfo::kUserMemory);
    ASSERT_TRUE(user);
    EXPECT_GT(*user, 0u);
    EXPECT_LE(*user, physical);
    auto cpu = SystemInfo::hardwareValue(SystemInfo::kCpuFrequency);
    ASSERT_TRUE(cpu);
    EXPECT_GT(*cpu, 100'000'000u);  // above 100 MHz
    // Zero here is an answer, unlike the empty result for a selector that names no number.
    EXPECT_EQ(SystemInfo::hardwareValue(SystemInfo::kBusFrequency), 0u);
}

TEST(SystemInfoTest, SelectorsThatNameNoNumberGiveNone) {
    for (int selector : {SystemInfo::kMachine, 0, 99}) {
        EXPECT_EQ(SystemInfo::hardwareValue(selector), std::nullopt) << selector;
    }
}
