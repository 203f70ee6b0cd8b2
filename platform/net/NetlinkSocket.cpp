#include "platform/net/NetlinkSocket.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::size_t kReceiveBufferSize = 32 * 1024;
// The kernel answers a dump at once; this only guards against a stuck read.
constexpr timeval kDumpReadTimeout{2, 0};

// NLMSG_OK, comparing the unsigned message length with the length left as
// unsigned (the macro mixes signs, which clang reports).
bool isWholeMessage(const nlmsghdr* message, int length) {
    return length >= static_cast<int>(sizeof(nlmsghdr)) && message->nlmsg_len >= sizeof(nlmsghdr) &&
           message->nlmsg_len <= static_cast<unsigned>(length);
}

}  // namespace

NetlinkSocket::NetlinkSocket(std::uint32_t groups) {
    int type = SOCK_RAW | SOCK_CLOEXEC | (groups ? SOCK_NONBLOCK : 0);
    fd_ = ::socket(AF_NETLINK, type, NETLINK_ROUTE);
    if (fd_ < 0) return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    bool bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    if (!bound || (!groups && ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &kDumpReadTimeout, sizeof kDumpReadTimeout) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

NetlinkSocket::~NetlinkSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool NetlinkSocket::dump(std::uint16_t type, const std::function<void(const nlmsghdr&)>& each) {
    if (!isOpen() || !sendDumpRequest(type)) return false;
    int state = 0;
    while (state == 0) state = readDumpPart(each);
    return state > 0;
}

bool NetlinkSocket::sendDumpRequest(std::uint16_t type) {
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof request.body);
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++sequence_;
    request.body.rtgen_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd_, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
           static_cast<ssize_t>(request.header.nlmsg_len);
}

int NetlinkSocket::readDumpPart(const std::function<void(const nlmsghdr&)>& each) {
    alignas(nlmsghdr) char buffer[kReceiveBufferSize];
    ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
    if (received <= 0) return -1;
    int length = static_cast<int>(received);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer); isWholeMessage(message, length);
         message = NLMSG_NEXT(message, length)) {
        if (message->nlmsg_seq != sequence_) continue;  // a late answer to an earlier request
        if (message->nlmsg_type == NLMSG_DONE) return 1;
        if (message->nlmsg_type == NLMSG_ERROR) return -1;
        each(*message);
    }
    return 0;
}

void NetlinkSocket::drain() {
    alignas(nlmsghdr) char buffer[kReceiveBufferSize];
    while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace velora::platform::net
