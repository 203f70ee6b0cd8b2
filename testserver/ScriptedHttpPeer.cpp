/*
 * Runs a blocking HTTP server on loopback with one accept thread and one thread per connection.
 * acceptLoop() registers a socket and starts serve(), which does the TLS handshake if there is a
 * context and then loops: read a request, record it, ask the responder, play the steps of the
 * reply. A step that fails or closes ends the connection. The mutex guards the stop flag, the
 * stall count and the lists of sockets and threads; stop() sets the flag, ends accepting, then
 * wakes the stalls and shuts the sockets down so that the threads can be joined.
 */
#include "testserver/ScriptedHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "testserver/HttpRequestReader.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr int kBacklog = 64;

int peerPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    return ntohs(address.sin_port);
}

}  // namespace

ScriptedHttpPeer::ScriptedHttpPeer(Responder responder, const TestCertificateAuthority* authority, int port)
    : responder_(std::move(responder)) {
    if (authority) makeTLSContext(*authority);
    listenOnLoopback(port);
    // Started last, when the socket listens and the port is known; if an earlier step throws,
    // there is no thread to join.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

ScriptedHttpPeer::~ScriptedHttpPeer() {
    stop();
    // Connection threads use the context, so it is freed only after stop() has joined them; for
    // plain HTTP it is null, which the call accepts.
    SSL_CTX_free(tlsContext_);
}

void ScriptedHttpPeer::makeTLSContext(const TestCertificateAuthority& authority) {
    tlsContext_ = SSL_CTX_new(TLS_server_method());
    if (!tlsContext_ || SSL_CTX_use_certificate(tlsContext_, authority.serverCertificate()) != 1 ||
        SSL_CTX_use_PrivateKey(tlsContext_, authority.serverKey()) != 1) {
        SSL_CTX_free(tlsContext_);
        throw std::runtime_error("scripted peer: cannot set up TLS");
    }
}

void ScriptedHttpPeer::listenOnLoopback(int port) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A chosen port may be taken again at once after an earlier run; any
    // free one needs no such leave.
    const int reuse = 1;
    if (listenFd_ >= 0 && port != 0) setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // For port 0 the system picks the port, and getsockname() writes it back into `address`.
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd_, kBacklog) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("scripted peer: cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
}

std::string ScriptedHttpPeer::baseUrl() const {
    return (tlsContext_ ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port_);
}

int ScriptedHttpPeer::acceptedConnections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

void ScriptedHttpPeer::acceptLoop() {
    while (true) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A signal, or a client that gave up before it was accepted, does not end the loop; other
        // errors do.
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
        // The flag is checked and the connection registered under one lock, so a socket is either
        // seen by closeConnections() or closed here.
        std::lock_guard lock(mutex_);
        if (fd < 0 || stopping_) {
            if (fd >= 0) ::close(fd);
            return;
        }
        ++accepted_;
        openConnections_.insert(fd);
        connectionThreads_.emplace_back([this, fd] { serve(fd); });
    }
}

void ScriptedHttpPeer::serve(int fd) {
    Link link{fd, nullptr};
    if (tlsContext_) {
        link.ssl = SSL_new(tlsContext_);
        SSL_set_fd(link.ssl, fd);
        if (SSL_accept(link.ssl) != 1) {
            SSL_free(link.ssl);
            link.ssl = nullptr;
        }
    }
    if (!tlsContext_ || link.ssl) serveRequests(link);
    if (link.ssl) SSL_free(link.ssl);
    // Unregistered and closed under one lock: otherwise closeConnections() could shut down a
    // descriptor number already reused for another socket.
    std::lock_guard lock(mutex_);
    openConnections_.erase(fd);
    ::close(fd);
}

void ScriptedHttpPeer::serveRequests(Link& link) {
    HttpRequestReader reader([&link](char* buffer, std::size_t size) { return receive(link, buffer, size); });
    int remotePort = peerPort(link.fd);
    while (auto request = reader.next()) {
        request->remotePort = remotePort;
        // Recorded before the responder runs, so a request can be seen while its reply is still
        // stalled.
        recorder_.record(*request);
        if (!play(link, responder_(*request))) break;
    }
}

long ScriptedHttpPeer::receive(Link& link, char* buffer, std::size_t size) {
    if (link.ssl) return SSL_read(link.ssl, buffer, static_cast<int>(size));
    ssize_t received;
    do {
        received = recv(link.fd, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<long>(received);
}

// False once the connection is closed or broken.
bool ScriptedHttpPeer::play(Link& link, const ScriptedReply& reply) {
    for (const ScriptedReply::Step& step : reply.steps()) {
        switch (step.action) {
        case ScriptedReply::Action::Send:
            if (!sendAll(link, step.bytes)) return false;
            break;
        case ScriptedReply::Action::Stall:
            if (!waitForRelease()) return false;
            break;
        case ScriptedReply::Action::Stream:
            if (!sendProduced(link, step.producer)) return false;
            break;
        case ScriptedReply::Action::Close:
            // The close_notify goes out before the TCP end, which lets a TLS client tell this from
            // CutOff. The descriptor itself is closed in serve().
            if (link.ssl) SSL_shutdown(link.ssl);
            shutdown(link.fd, SHUT_WR);
            return false;
        case ScriptedReply::Action::CutOff:
            shutdown(link.fd, SHUT_WR);
            return false;
        }
    }
    return true;
}

bool ScriptedHttpPeer::sendAll(Link& link, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (link.ssl) {
            int written = SSL_write(link.ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (written <= 0) return false;
            sent += static_cast<std::size_t>(written);
            continue;
        }
        // May take only part of the bytes, hence the loop. With MSG_NOSIGNAL a connection the
        // client has closed gives an error here instead of SIGPIPE.
        ssize_t written = ::send(link.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

bool ScriptedHttpPeer::sendProduced(Link& link, const ScriptedReply::Producer& producer) {
    std::string next;
    while (producer(next)) {
        // The flag is read after each piece, so an endless producer ends with the peer. What a
        // producer leaves in `next` when it returns false is not sent.
        if (!sendAll(link, next) || isStopping()) return false;
    }
    return true;
}

bool ScriptedHttpPeer::isStopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool ScriptedHttpPeer::waitForRelease() {
    std::unique_lock lock(mutex_);
    // A count, not a flag: a release made before the stall is kept for it, and two releases free
    // two stalls. Stopping wins over a pending release.
    stallEnded_.wait(lock, [&] { return stopping_ || releasedStalls_ > 0; });
    if (stopping_) return false;
    --releasedStalls_;
    return true;
}

void ScriptedHttpPeer::releaseStall() {
    {
        std::lock_guard lock(mutex_);
        ++releasedStalls_;
    }
    stallEnded_.notify_one();
}

// Must not be called from a responder or producer: they run on connection threads, which are
// joined here.
void ScriptedHttpPeer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    // Wakes the blocked accept().
    shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    // Stalled threads wait on the condition and not on their socket, so shutting the sockets down
    // would not wake them.
    stallEnded_.notify_all();
    closeConnections();
}

void ScriptedHttpPeer::closeConnections() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (int fd : openConnections_) shutdown(fd, SHUT_RDWR);
        // Taken out so that the joins run unlocked, as serve() needs the mutex to finish. The
        // accept thread has ended by now, so no thread can be added.
        threads.swap(connectionThreads_);
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace velora::testserver
