#include "platform/foundation/SystemInfo.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/Device.h"

namespace velora::platform {

namespace {

constexpr const char* kMaximumFrequencyFile = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
constexpr const char* kCpuInfoFile = "/proc/cpuinfo";
constexpr const char* kMemoryInfoFile = "/proc/meminfo";
constexpr std::uint64_t kHertzPerKilohertz = 1000;
constexpr double kHertzPerMegahertz = 1e6;
constexpr std::uint64_t kBytesPerKibibyte = 1024;

// The number after "<key>" and its ":" on the first line that starts with the key; 0 without one.
double fieldOf(const char* path, std::string_view key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with(key)) continue;
        std::size_t colon = line.find(':', key.size());
        if (colon == std::string::npos) continue;
        std::istringstream value(line.substr(colon + 1));
        double number = 0;
        value >> number;
        return number;
    }
    return 0;
}

}  // namespace

std::optional<std::string> SystemInfo::valueByName(std::string_view name) {
    if (name == kMachineName) return Device::current().machine();
    return std::nullopt;
}

std::optional<std::uint64_t> SystemInfo::hardwareValue(int selector) {
    switch (selector) {
    case kPhysicalMemory: return physicalMemory();
    case kUserMemory: return userMemory();
    case kBusFrequency: return 0;
    case kCpuFrequency: return cpuFrequency();
    default: return std::nullopt;
    }
}

std::uint64_t SystemInfo::physicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
}

std::uint64_t SystemInfo::userMemory() {
    return static_cast<std::uint64_t>(fieldOf(kMemoryInfoFile, "MemAvailable")) * kBytesPerKibibyte;
}

// The highest clock the first processor may run at; where the kernel has no
// frequency driver (most virtual machines), the clock it measured at boot.
std::uint64_t SystemInfo::cpuFrequency() {
    std::ifstream maximum(kMaximumFrequencyFile);
    std::uint64_t kilohertz = 0;
    if (maximum >> kilohertz && kilohertz > 0) return kilohertz * kHertzPerKilohertz;
    return static_cast<std::uint64_t>(fieldOf(kCpuInfoFile, "cpu MHz") * kHertzPerMegahertz);
}

}  // namespace velora::platform
