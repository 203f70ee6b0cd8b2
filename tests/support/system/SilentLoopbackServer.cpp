#include "support/system/SilentLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velora::testsupport {

SilentLoopbackServer::SilentLoopbackServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    // The zeroed address asked for port 0, so the kernel chose one and getsockname() wrote it back
    // here.
    port_ = ntohs(address.sin_port);
}

SilentLoopbackServer::~SilentLoopbackServer() { ::close(fd_); }

}  // namespace velora::testsupport
