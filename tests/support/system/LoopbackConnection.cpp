#include "support/system/LoopbackConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {

constexpr std::size_t kChunk = 16384;

}  // namespace

LoopbackConnection::LoopbackConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        if (fd_ >= 0) close(fd_);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
}

LoopbackConnection::~LoopbackConnection() { close(fd_); }

void LoopbackConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // May take only part of the bytes, so the loop goes on behind them. MSG_NOSIGNAL makes a
        // closed peer an error instead of a SIGPIPE.
        ssize_t written = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("send failed");
        sent += static_cast<std::size_t>(written);
    }
}

std::string LoopbackConnection::receive(std::size_t count) {
    std::string received;
    // Asks only for what is missing, so later bytes stay in the socket. For a count of 20000, one
    // read gives at most 16384, and after a full one the next asks for 3616.
    while (received.size() < count && receiveSome(received, count - received.size())) {
    }
    return received;
}

std::string LoopbackConnection::receiveUntilClosed() {
    std::string received;
    while (receiveSome(received, kChunk)) {
    }
    return received;
}

std::size_t LoopbackConnection::available() const {
    int waiting = 0;
    ioctl(fd_, FIONREAD, &waiting);
    return static_cast<std::size_t>(waiting);
}

bool LoopbackConnection::peerClosed() {
    if (!waitReadable()) return false;
    char byte;
    // MSG_PEEK leaves the byte for a later receive. A result of 0 is an orderly close with nothing
    // left to read.
    ssize_t peeked = recv(fd_, &byte, 1, MSG_PEEK);
    return peeked == 0 || (peeked < 0 && errno == ECONNRESET);
}

bool LoopbackConnection::waitReadable() const {
    pollfd readable{fd_, POLLIN, 0};
    return poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(kReadLimit).count())) > 0;
}

bool LoopbackConnection::receiveSome(std::string& into, std::size_t most) {
    if (!waitReadable()) return false;
    char chunk[kChunk];
    ssize_t received = recv(fd_, chunk, std::min(most, sizeof chunk), 0);
    if (received <= 0) return false;
    into.append(chunk, static_cast<std::size_t>(received));
    return true;
}

}  // namespace velora::testsupport
