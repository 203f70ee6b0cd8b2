#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The device's interfaces as the Tencent engine collects them for its
// "clientip" parameter: up to kCapacity IPv4 interfaces that are up (alias
// addresses count as their interface, and one interface listed twice in a
// row counts once), with their addresses and hardware addresses
// ("%02X:%02X:%02X:%02X:%02X:%02X"). Process-wide, main thread only.
struct TMBAddressTables {
    static constexpr std::size_t kCapacity = 32;

    std::array<std::string, kCapacity> interfaceNames;
    std::array<std::string, kCapacity> ipNames;
    std::array<std::uint32_t, kCapacity> ipAddresses{};
    std::array<std::string, kCapacity> hardwareAddresses;
    std::size_t count = 0;

    static TMBAddressTables& shared();
};

void TMBResetAddressTables();
void TMBCollectIPAddresses();
void TMBCollectHardwareAddresses();

}  // namespace velora::app
