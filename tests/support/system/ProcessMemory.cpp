/*
 * Reads and resets this process's memory figures through files under /proc/self.
 */
#include "support/system/ProcessMemory.h"

#include <fstream>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

long ProcessMemory::statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // std::stol skips the blanks and stops at the unit: "VmRSS:   1234 kB" gives 1234.
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    }
    return 0;
}

void ProcessMemory::resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace velora::testsupport
