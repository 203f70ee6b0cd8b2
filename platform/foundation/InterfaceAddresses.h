#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velora::platform {

// The machine's network interfaces (getifaddrs), in the kernel's order, which
// lists the loopback interface first: their IPv4 addresses, an alias address
// under its label ("eth0:1"), and their hardware addresses from the
// packet-family entries (Linux has no link-level ones). Tests script the
// lists in place of the machine's. Thread-safe.
class InterfaceAddresses {
public:
    struct Entry {
        std::string name;
        std::string address;        // dotted decimal, "127.0.0.1"
        std::uint32_t addressValue; // in network byte order, as in_addr holds it
        bool isUp;
    };
    struct HardwareEntry {
        std::string name;
        std::vector<std::uint8_t> address;
    };
    struct Lists {
        std::vector<Entry> ipv4;
        std::vector<HardwareEntry> hardware;
    };

    static std::vector<Entry> ipv4();
    static std::vector<HardwareEntry> hardware();
    // Answers `lists` from now on; nullopt returns to the machine's.
    static void script(std::optional<Lists> lists);
};

}  // namespace velora::platform
