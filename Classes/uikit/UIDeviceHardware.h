#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// The hardware questions asked of the current device: its machine
// identifier ("hw.machine" of the device facts, "iPad2,1" unless set), the
// model type, display name and board code that identifier gives, the
// capability bits of each model type, the system's hardware figures, the disk
// space of the home folder and the Wi-Fi hardware address.
//
// The figures come from Linux's own sources and are 0 where Linux has none.
// The Wi-Fi address is read from the interface that VELORA_WIFI_INTERFACE
// names ("en0" when unset). Stateless; any thread.
class UIDeviceHardware {
public:
    static constexpr const char* kWifiInterfaceVariable = "VELORA_WIFI_INTERFACE";
    static constexpr const char* kDefaultWifiInterface = "en0";
    static constexpr unsigned kLastPlatformType = 21;
    // "The armv7 instruction set": the one capability the audio streamer asks.
    static constexpr std::uint32_t kArmv7Capability = 1u << 22;

    // The named system value as text; empty for a name the system does not know.
    std::string getSysInfoByName(const char* name) const;
    std::string platform() const;
    // One figure of the hardware branch, by selector; 0 where there is none.
    // Figures beyond 32 bits answer the largest 32-bit value.
    std::uint32_t getSysInfo(unsigned selector) const;
    std::uint32_t cpuFrequency() const;
    std::uint32_t busFrequency() const;
    std::uint32_t totalMemory() const;
    std::uint32_t userMemory() const;
    // 0: the selector asked for holds the machine identifier, not a number.
    std::uint32_t maxSocketBufferSize() const;
    // In bytes; none when the file system cannot be asked.
    std::optional<std::uint64_t> totalDiskSpace() const;
    std::optional<std::uint64_t> freeDiskSpace() const;

    unsigned platformType() const;
    std::string platformString() const;
    std::string platformCode() const;
    // The capability mask of a model type; 0 outside 1 to 21.
    static std::uint32_t platformCapabilities(unsigned type);
    std::uint32_t platformCapabilities() const;
    // Whether this device has every bit of the mask (so yes for 0).
    bool platformHasCapability(std::uint32_t mask) const;
    // The names of this device's capability bits, from bit 0 upward.
    std::vector<std::string> capabilityArray() const;

    // Twelve upper-case hexadecimal digits; none, with a line on standard
    // output that says why, when the interface or its address is missing.
    std::optional<std::string> macaddress() const;

private:
    static std::string wifiInterfaceName();
};

}  // namespace velora::app
