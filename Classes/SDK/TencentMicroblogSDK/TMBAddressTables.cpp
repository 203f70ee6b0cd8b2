/*
 * Fills one process-wide set of parallel arrays in which an index stands for one interface.
 * TMBCollectIPAddresses claims the slots and TMBCollectHardwareAddresses fills in the matching
 * ones by name, so it has to run second. Collecting addresses appends, so a new round starts with
 * TMBResetAddressTables.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBAddressTables.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/InterfaceAddresses.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::size_t kHardwareAddressLength = 6;

// An alias label such as "en0:1" gives "en0"; without a colon, find returns npos and the whole
// label is kept.
std::string interfaceOf(const std::string& label) { return label.substr(0, label.find(':')); }

std::string hardwareText(const std::vector<std::uint8_t>& address) {
    return format("%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3], address[4],
                  address[5]);
}

}  // namespace

TMBAddressTables& TMBAddressTables::shared() {
    static TMBAddressTables* tables = new TMBAddressTables;
    return *tables;
}

void TMBResetAddressTables() { TMBAddressTables::shared() = TMBAddressTables(); }

void TMBCollectIPAddresses() {
    TMBAddressTables& tables = TMBAddressTables::shared();
    std::string previous;
    for (const auto& entry : InterfaceAddresses::ipv4()) {
        if (tables.count == TMBAddressTables::kCapacity) break;
        const std::string name = interfaceOf(entry.name);
        if (name == previous) continue;
        // Remembered before the isUp test, so the first entry of a run decides for the whole run.
        previous = name;
        if (!entry.isUp) continue;
        tables.interfaceNames[tables.count] = name;
        tables.ipNames[tables.count] = entry.address;
        tables.ipAddresses[tables.count] = entry.addressValue;
        ++tables.count;
    }
}

void TMBCollectHardwareAddresses() {
    TMBAddressTables& tables = TMBAddressTables::shared();
    for (const auto& entry : InterfaceAddresses::hardware()) {
        // hardwareText reads six bytes without checking the length, so shorter addresses are
        // dropped here.
        if (entry.address.size() < kHardwareAddressLength) continue;
        for (std::size_t i = 0; i < TMBAddressTables::kCapacity; ++i) {
            // Unused slots have an empty name and match no named interface; a slot already filled
            // keeps its address.
            if (tables.interfaceNames[i] != entry.name || !tables.hardwareAddresses[i].empty()) continue;
            tables.hardwareAddresses[i] = hardwareText(entry.address);
            break;
        }
    }
}

}  // namespace velora::app
