#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velora::platform {

// The system values the platform's sysctl gives, answered from Linux's own
// sources: "hw.machine" is the device's machine identifier (Device, settable
// for tests); the numbers of the hardware branch come from sysconf, /proc and
// /sys, and are 0 where Linux keeps no such figure (the bus frequency).
// Thread-safe.
class SystemInfo {
public:
    static constexpr const char* kMachineName = "hw.machine";

    // Selectors of the hardware branch.
    static constexpr int kMachine = 1;
    static constexpr int kPhysicalMemory = 5;
    static constexpr int kUserMemory = 6;
    static constexpr int kBusFrequency = 14;
    static constexpr int kCpuFrequency = 15;

    // The named value as text; none for a name Linux cannot answer.
    static std::optional<std::string> valueByName(std::string_view name);
    // A number of the hardware branch: memory in bytes (user memory: what
    // programs can still get), frequencies in hertz. None for a selector
    // that names no number (kMachine) or is unknown.
    static std::optional<std::uint64_t> hardwareValue(int selector);

private:
    static std::uint64_t physicalMemory();
    static std::uint64_t userMemory();
    static std::uint64_t cpuFrequency();
};

}  // namespace velora::platform
