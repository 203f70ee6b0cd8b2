#include "platform/foundation/InterfaceAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>

namespace velora::platform {

namespace {

struct AddressListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

std::vector<InterfaceAddresses::Entry> InterfaceAddresses::ipv4() {
    std::vector<Entry> entries;
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return entries;
    std::unique_ptr<ifaddrs, AddressListFree> list(first);
    for (const ifaddrs* item = first; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
        in_addr address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        entries.push_back({item->ifa_name, text, address.s_addr, (item->ifa_flags & IFF_UP) != 0});
    }
    return entries;
}

}  // namespace velora::platform
