#pragma once

#include <memory>
#include <string>

#include <openssl/ssl.h>

#include "platform/foundation/Error.h"
#include "platform/net/TLSClientSettings.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// One non-blocking TCP connection to a server, optionally under TLS with
// chain and host-name verification and a client identity. Driven by its owner's poll events:
// connect() starts, advanceConnect() is called whenever the socket is ready
// until it answers Done. Single-threaded; the socket closes with the object.
class SocketConnection {
public:
    enum class Progress { Done, WantRead, WantWrite, Failed };
    // Bytes moved (> 0), end of stream (0), or a Want/Failed state.
    struct IOResult {
        long count = 0;
        Progress state = Progress::Done;
    };

    SocketConnection(std::string scheme, std::string host, int port, bool secure, TLSClientSettings tls);
    ~SocketConnection();
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    Progress connect();
    Progress advanceConnect();
    // On a plain connection to a proxy that opened a tunnel: TLS with `host`
    // from here on; advanceConnect() then drives the handshake.
    Progress startTLSThroughTunnel(const std::string& host);
    IOResult read(char* buffer, std::size_t size);
    IOResult write(const char* bytes, std::size_t size);

    int fd() const { return fd_; }
    const ErrorRef& error() const { return error_; }
    // The same server, reached the same way (TLS settings included).
    bool matches(const std::string& scheme, const std::string& host, int port, const TLSClientSettings& tls) const;
    // An idle kept-alive connection that the peer has not closed or written to.
    bool isIdleAndOpen() const;

private:
    std::string scheme_;
    std::string host_;
    std::string tlsHost_;
    int port_;
    bool secure_;
    TLSClientSettings tls_;
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    bool tcpConnected_ = false;
    ErrorRef error_;

    Progress failWithErrno(int linuxErrno);
    Progress failTLS(int code, const std::string& description);
    Progress startTLS();
    bool presentClientIdentity();
    Progress advanceHandshake();
    IOResult tlsResult(int result, bool reading);
};

}  // namespace velora::platform::net
