/*
 * Answers queries for IPv4 and hardware addresses from the script if one is set, and otherwise
 * from a fresh walk of the getifaddrs list. Nothing of the machine's answer is cached, so two
 * queries may see different states.
 */
#include "platform/foundation/InterfaceAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace velora::platform {

namespace {

// Lets unique_ptr free the whole list, even when adding an entry throws.
struct AddressListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

std::mutex scriptMutex;
std::optional<InterfaceAddresses::Lists> scripted;

std::optional<InterfaceAddresses::Lists> currentScript() {
    std::lock_guard lock(scriptMutex);
    // Returns a copy, so the caller reads it without the lock while another thread may replace the
    // script.
    return scripted;
}

InterfaceAddresses::Lists machineLists() {
    InterfaceAddresses::Lists lists;
    ifaddrs* first = nullptr;
    // A failure gives empty lists, the same as a machine without addresses.
    if (getifaddrs(&first) != 0) return lists;
    std::unique_ptr<ifaddrs, AddressListFree> owner(first);
    for (const ifaddrs* item = first; item; item = item->ifa_next) {
        // getifaddrs leaves the address null for an interface that has none.
        if (!item->ifa_addr) continue;
        if (item->ifa_addr->sa_family == AF_INET) {
            in_addr address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &address, text, sizeof text);
            lists.ipv4.push_back({item->ifa_name, text, address.s_addr, (item->ifa_flags & IFF_UP) != 0});
        } else if (item->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
            // The stated length may exceed the 8 bytes of sll_addr: 6 stays 6, but 20 is cut to 8.
            const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
            lists.hardware.push_back({item->ifa_name, {link->sll_addr, link->sll_addr + length}});
        }
    }
    return lists;
}

}  // namespace

std::vector<InterfaceAddresses::Entry> InterfaceAddresses::ipv4() {
    if (auto lists = currentScript()) return lists->ipv4;
    return machineLists().ipv4;
}

std::vector<InterfaceAddresses::HardwareEntry> InterfaceAddresses::hardware() {
    if (auto lists = currentScript()) return lists->hardware;
    return machineLists().hardware;
}

void InterfaceAddresses::script(std::optional<Lists> lists) {
    std::lock_guard lock(scriptMutex);
    scripted = std::move(lists);
}

}  // namespace velora::platform
