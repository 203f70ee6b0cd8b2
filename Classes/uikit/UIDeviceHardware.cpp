/*
 * Answers questions about the device from system calls and fixed tables. The machine identifier
 * from platform() is matched against an ordered rule list to give a model type, and that type
 * indexes the table holding the display name, board code and capability mask. Hardware figures go
 * through getSysInfo, which narrows them to 32 bits. Disk space and the Wi-Fi address are asked of
 * the system at each call, and nothing is cached.
 */
#include "Classes/uikit/UIDeviceHardware.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemInfo.h"

namespace velora::app {

namespace {

constexpr const char* kUnknownDevice = "Unknown device in the iPhone/iPod family";
constexpr const char* kSimulator = "iPhone Simulator";
constexpr const char* kIpadSimulator = "iPad Simulator";
constexpr std::string_view kSimulatorSuffix = "86";
constexpr std::size_t kMacAddressLength = 6;

// The position is the bit number in a capability mask, so the order must not change: entry 22 is
// the bit of kArmv7Capability. The simulator mask 0x000650A0 has bits 5, 7, 12, 14, 17 and 18,
// which name WiFi, Location Services, OpenGL ES 1.1, Built-in Speaker, Accessibility and
// VoiceOver.
constexpr std::array<const char*, 32> kCapabilityNames = {
    "Telephony",
    "SMS",
    "Still Camera",
    "AutoFocus Camera",
    "Video Camera",
    "WiFi",
    "Accelerometer",
    "Location Services",
    "GPS",
    "Magnetometer",
    "Built-in Microphone",
    "External Microphone Support",
    "OpenGL ES 1.1",
    "OpenGL ES 2.x",
    "Built-in Speaker",
    "Vibration",
    "Proximity Sensor",
    "Accessibility",
    "VoiceOver",
    "Voice Control",
    "Brightness Sensor",
    "Peer to Peer Bluetooth",
    "The armv7 instruction set",
    "AAC Encoding",
    "Basic Bluetooth",
    "Nike",
    "Piezo clicker",
    "Physical volume rocker",
    "Enhanced Multitouch",
    "Camera Flash",
    "Display Port",
    "Front-Facing Camera",
};

struct PlatformFacts {
    const char* name;
    const char* code;
    std::uint32_t capabilities;
};

// Indexed by model type.
constexpr std::array<PlatformFacts, UIDeviceHardware::kLastPlatformType + 1> kPlatforms = {{
    {kUnknownDevice, kUnknownDevice, 0},
    {kSimulator, kSimulator, 0x000650A0},
    {kSimulator, kSimulator, 0x000650A0},
    {kIpadSimulator, kSimulator, 0x000670A0},
    {"iPhone 1G", "M68", 0x0991DCE7},
    {"iPhone 3G", "N82", 0x09B1DDE7},
    {"iPhone 3GS", "N88", 0x0BFFFFFF},
    {"iPhone 4", "N90", 0xEBFFFFFF},
    {"iPod touch 1G", "N45", 0x041018E0},
    {"iPod touch 2G", "N72", 0x0BB058E0},
    {kUnknownDevice, kUnknownDevice, 0x0BB058E0},
    {"iPod touch 3G", "N18", 0x0BFE78E0},
    {"iPod touch 4G", "N80", 0x0BFE78E0},
    {"iPad 1G", "K48", 0x1BFE7CE0},
    {"iPad3G 1G", "K48", 0x1BFE7DE2},
    {"Unknown iPhone", "Unknown iPhone", 0},
    {"Unknown iPod", "Unknown iPod", 0},
    {"Unknown iPad", kUnknownDevice, 0},
    {"iFPGA", kUnknownDevice, 0},
    {"Future iPhone", kUnknownDevice, 0xEBFFFFFF},
    {"Future iPod", kUnknownDevice, 0x0BFE78E0},
    {"Future iPad", kUnknownDevice, 0x1BFE7CE0},
}};

// The type is an index into kPlatforms. Narrow rules must stand before the broad ones that also
// match: "iPhone3,1" gives 7, "iPhone3,3" falls to the prefix "iPhone3," and gives 19, and
// "iPhone4,1" reaches the general "iPhone" and gives 15.
struct IdentifierRule {
    bool wholeIdentifier;  // else a prefix
    std::string_view text;
    unsigned type;
};

// In the order they are tried; the first that matches gives the type.
constexpr IdentifierRule kIdentifierRules[] = {
    {true, "iFPGA", 18},     {true, "iPhone1,1", 4}, {true, "iPhone1,2", 5},  {true, "iPhone2,1", 6},
    {true, "iPhone3,1", 7},  {false, "iPhone3,", 19}, {true, "iPod1,1", 8},   {true, "iPod2,1", 9},
    {true, "iPod2,2", 10},   {true, "iPod3,1", 11},  {true, "iPod4,1", 12},    {false, "iPod4,", 20},
    {true, "iPad1,1", 13},   {false, "iPad2,", 21},  {false, "iPhone", 15},    {false, "iPod", 16},
    {false, "iPad", 17},
};

// Caps instead of truncating: 4294967296 would wrap to 0 in a plain cast, but here becomes
// 4294967295. A missing value and a real 0 look the same to the caller.
std::uint32_t clampedTo32Bits(std::optional<std::uint64_t> value) {
    if (!value) return 0;
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(*value < kLargest ? *value : kLargest);
}

std::optional<std::string> failAddress(const char* why) {
    std::printf("%s\n", why);
    return std::nullopt;
}

}  // namespace

std::string UIDeviceHardware::getSysInfoByName(const char* name) const {
    // An unknown name ends as empty text; for the machine identifier that matches no rule, so
    // platformType() answers 0.
    return SystemInfo::valueByName(name).value_or(std::string{});
}

std::string UIDeviceHardware::platform() const {
    return getSysInfoByName(SystemInfo::kMachineName);
}

std::uint32_t UIDeviceHardware::getSysInfo(unsigned selector) const {
    return clampedTo32Bits(SystemInfo::hardwareValue(static_cast<int>(selector)));
}

std::uint32_t UIDeviceHardware::cpuFrequency() const {
    return getSysInfo(SystemInfo::kCpuFrequency);
}

std::uint32_t UIDeviceHardware::busFrequency() const {
    return getSysInfo(SystemInfo::kBusFrequency);
}

std::uint32_t UIDeviceHardware::totalMemory() const {
    return getSysInfo(SystemInfo::kPhysicalMemory);
}

std::uint32_t UIDeviceHardware::userMemory() const {
    return getSysInfo(SystemInfo::kUserMemory);
}

std::uint32_t UIDeviceHardware::maxSocketBufferSize() const {
    return 0;
}

std::optional<std::uint64_t> UIDeviceHardware::totalDiskSpace() const {
    // The figures describe the file system that holds the home folder, not the sum of the device's
    // storage.
    auto attributes = FileManager::defaultManager().attributesOfFileSystem(Paths::homeDirectory());
    if (!attributes) return std::nullopt;
    return attributes->size;
}

std::optional<std::uint64_t> UIDeviceHardware::freeDiskSpace() const {
    auto attributes = FileManager::defaultManager().attributesOfFileSystem(Paths::homeDirectory());
    if (!attributes) return std::nullopt;
    return attributes->freeSize;
}

unsigned UIDeviceHardware::platformType() const {
    const std::string identifier = platform();
    for (const IdentifierRule& rule : kIdentifierRules) {
        if (rule.wholeIdentifier ? identifier == rule.text : identifier.starts_with(rule.text)) return rule.type;
    }
    // Reached only when no rule matched. An identifier such as "i386" means a simulator, and the
    // device's model text then tells the phone (2) from the tablet (3); other or absent text gives
    // 1.
    if (identifier.ends_with(kSimulatorSuffix)) {
        const std::string model = Device::current().model().value_or(std::string{});
        if (model == kSimulator) return 2;
        if (model == kIpadSimulator) return 3;
        return 1;
    }
    return 0;
}

std::string UIDeviceHardware::platformString() const {
    // No range check is needed, because the rules and the simulator branch yield only 0 to 21. A
    // new type needs a new table row and a higher kLastPlatformType.
    return kPlatforms[platformType()].name;
}

std::string UIDeviceHardware::platformCode() const {
    return kPlatforms[platformType()].code;
}

std::uint32_t UIDeviceHardware::platformCapabilities(unsigned type) {
    // Unlike platformString(), this takes a type from the caller, so it must be checked before it
    // indexes the table.
    if (type < 1 || type > kLastPlatformType) return 0;
    return kPlatforms[type].capabilities;
}

std::uint32_t UIDeviceHardware::platformCapabilities() const {
    return platformCapabilities(platformType());
}

bool UIDeviceHardware::platformHasCapability(std::uint32_t mask) const {
    // Comparing with the mask demands all its bits; a test for non-zero would accept one of
    // several. For bit 22, the iPhone 3G mask 0x09B1DDE7 says no and the iPhone 3GS mask
    // 0x0BFFFFFF says yes.
    return (platformCapabilities() & mask) == mask;
}

std::vector<std::string> UIDeviceHardware::capabilityArray() const {
    const std::uint32_t capabilities = platformCapabilities();
    std::vector<std::string> names;
    for (std::size_t bit = 0; bit < kCapabilityNames.size(); ++bit) {
        if (capabilities & (1u << bit)) names.emplace_back(kCapabilityNames[bit]);
    }
    return names;
}

std::optional<std::string> UIDeviceHardware::macaddress() const {
    const std::string interface = wifiInterfaceName();
    if (if_nametoindex(interface.c_str()) == 0) return failAddress("Error: if_nametoindex error");
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        return failAddress(errno == ENOMEM ? "Could not allocate memory. error!" : "Error: sysctl, take 1");
    }
    // Frees the list on each return path below.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> interfaces(first, freeifaddrs);
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        // The list has one entry per address, so an interface can appear several times; on Linux
        // the AF_PACKET entry carries the hardware address. ifa_addr can be null and must be
        // tested before its family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || interface != entry->ifa_name) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != kMacAddressLength) continue;
        // Two digits for each of the six bytes plus the terminator make 13 characters; %02X keeps
        // leading zeros, so byte 10 prints as "0A".
        char digits[2 * kMacAddressLength + 1];
        std::snprintf(digits, sizeof digits, "%02X%02X%02X%02X%02X%02X", link->sll_addr[0], link->sll_addr[1],
                      link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
        return std::string(digits);
    }
    return failAddress("Error: sysctl, take 2");
}

std::string UIDeviceHardware::wifiInterfaceName() {
    const char* name = std::getenv(kWifiInterfaceVariable);
    // A variable that is set but empty counts as unset.
    return name && *name ? name : kDefaultWifiInterface;
}

}  // namespace velora::app
