#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

// The IPv4 addresses of the machine's network interfaces (getifaddrs), in the
// kernel's order, which lists the loopback interface first. An alias address
// comes under its label ("eth0:1"). Thread-safe.
class InterfaceAddresses {
public:
    struct Entry {
        std::string name;
        std::string address;        // dotted decimal, "127.0.0.1"
        std::uint32_t addressValue; // in network byte order, as in_addr holds it
        bool isUp;
    };

    static std::vector<Entry> ipv4();
};

}  // namespace velora::platform
