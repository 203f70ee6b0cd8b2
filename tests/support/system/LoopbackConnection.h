#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A plain blocking TCP client to 127.0.0.1, for checking a peer's bytes on the
// wire. Every read gives up after a generous limit, so a broken peer fails a
// test instead of hanging it.
class LoopbackConnection {
public:
    // Throws std::runtime_error when the connection is refused.
    explicit LoopbackConnection(int port);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    void send(const std::string& bytes);
    // Exactly `count` bytes, or fewer when the peer closes first.
    std::string receive(std::size_t count);
    // Everything until the peer closes.
    std::string receiveUntilClosed();
    // Bytes already waiting, without blocking.
    std::size_t available() const;
    // True when the peer has closed, or reset, and every byte it sent has been read.
    bool peerClosed();

private:
    static constexpr std::chrono::seconds kReadLimit{10};
    int fd_ = -1;

    bool waitReadable() const;
    // Appends what one read gives to `into`; false at the end of the stream.
    bool receiveSome(std::string& into, std::size_t most);
};

}  // namespace velora::testsupport
