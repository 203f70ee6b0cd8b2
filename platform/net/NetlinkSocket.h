#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <functional>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// A routing netlink socket: asks the kernel for IPv4 dumps, or, opened for
// multicast groups, hears its announcements of changes. Owns its descriptor.
// One thread at a time.
class NetlinkSocket {
public:
    // `groups` are the RTMGRP_* bits to hear; 0 for a socket that only asks.
    // A listening socket does not block.
    explicit NetlinkSocket(std::uint32_t groups = 0);
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Asks for a dump of `type` (RTM_GETROUTE, RTM_GETLINK ...) and calls
    // `each` with every message of the answer; false when the kernel could
    // not be asked or answered with an error.
    bool dump(std::uint16_t type, const std::function<void(const nlmsghdr&)>& each);
    // Reads and drops every announcement waiting on a listening socket.
    void drain();

private:
    int fd_ = -1;
    std::uint32_t sequence_ = 0;

    bool sendDumpRequest(std::uint16_t type);
    // Handles one datagram of a dump: 1 when the dump is complete, -1 on
    // error, 0 when more is to come.
    int readDumpPart(const std::function<void(const nlmsghdr&)>& each);
};

}  // namespace velora::platform::net
