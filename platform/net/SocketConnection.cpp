/*
 * Moves bytes over one non-blocking socket, plain or through OpenSSL, and tells the caller which
 * poll event to wait for next. connect() resolves the host and starts the TCP connect;
 * advanceConnect() collects its outcome and, when secure, sets up TLS and steps the handshake
 * until Done. After that read() and write() go through the SSL object if there is one, otherwise
 * straight to the socket. Failures are kept in error_, and from then on the connection is no
 * longer offered for reuse.
 */
#include "platform/net/SocketConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <mutex>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "platform/net/StreamError.h"
#include "platform/net/TLSContext.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// What OpenSSL's queue says went wrong, or `fallback`.
std::string openSSLReason(const char* fallback) {
    // Peeking leaves the queue untouched. With an empty queue there is no reason string, and the
    // fallback stands alone.
    const char* reason = ERR_reason_error_string(ERR_peek_last_error());
    return reason ? std::string(fallback) + ": " + reason : fallback;
}

// Depending on its release, OpenSSL reports a peer that closes without close_notify through this
// reason or as SSL_ERROR_SYSCALL, so callers test for both.
bool isUnexpectedEndOfFile() { return ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING; }

}  // namespace

SocketConnection::SocketConnection(std::string scheme, std::string host, int port, bool secure, TLSClientSettings tls)
    : scheme_(std::move(scheme)), host_(std::move(host)), tlsHost_(host_), port_(port), secure_(secure),
      tls_(std::move(tls)) {}

SocketConnection::~SocketConnection() {
    // SSL_set_fd leaves the descriptor with its caller, so freeing the SSL object does not close
    // it.
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
}

bool SocketConnection::matches(const std::string& scheme, const std::string& host, int port,
                               const TLSClientSettings& tls) const {
    // host_ stays the address that was dialled, so a tunnelled connection matches by its proxy's
    // host, not by the host TLS was started with.
    return scheme == scheme_ && host == host_ && port == port_ && tls == tls_ && !error_;
}

bool SocketConnection::isIdleAndOpen() const {
    if (fd_ < 0 || error_) return false;
    pollfd probe{fd_, POLLIN, 0};
    // With a zero time-out poll answers at once. Unread bytes, an end of stream or a socket error
    // all make the result non-zero, so only a quiet socket passes.
    return ::poll(&probe, 1, 0) == 0;
}

// Returns Failed so that callers can store the error and return in one step.
SocketConnection::Progress SocketConnection::failWithErrno(int linuxErrno) {
    error_ = StreamError::fromErrno(linuxErrno);
    return Progress::Failed;
}

SocketConnection::Progress SocketConnection::failTLS(int code, const std::string& description) {
    error_ = StreamError::secureTransport(code, description);
    return Progress::Failed;
}

SocketConnection::Progress SocketConnection::connect() {
    // TLS writes go through write(2), which would raise SIGPIPE on a closed peer.
    static std::once_flag ignoreSigpipe;
    std::call_once(ignoreSigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // This lookup blocks the calling thread; only the connect that follows is asynchronous.
    if (getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0 || !found) {
        error_ = StreamError::cfNetwork(StreamError::kCannotFindHost, "A server with the specified hostname could not be found.");
        return Progress::Failed;
    }
    int lastErrno = ECONNREFUSED;
    for (addrinfo* address = found; address; address = address->ai_next) {
        fd_ = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd_ < 0) continue;
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // EINPROGRESS is the usual answer of a non-blocking connect. The loop keeps the first
        // address whose connect starts, and advanceConnect() learns how it ended.
        if (::connect(fd_, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) break;
        // Saved before close(), which may overwrite errno.
        lastErrno = errno;
        ::close(fd_);
        // Back to -1 so that the check after the loop sees the failure and the destructor does not
        // close the descriptor again.
        fd_ = -1;
    }
    freeaddrinfo(found);
    if (fd_ < 0) return failWithErrno(lastErrno);
    // A pending connect shows its end, good or bad, by making the socket writable.
    return Progress::WantWrite;
}

// Call it only once poll has reported the socket ready: SO_ERROR also reads 0 while a connect is
// still pending. The first call on a plain connection answers Done; on a secure one it sets up TLS
// and goes straight into the handshake. Later calls, and those after startTLSThroughTunnel() on a
// connected socket, skip to the handshake.
SocketConnection::Progress SocketConnection::advanceConnect() {
    if (!tcpConnected_) {
        int socketError = 0;
        socklen_t length = sizeof socketError;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &socketError, &length);
        if (socketError == EINPROGRESS) return Progress::WantWrite;
        if (socketError != 0) return failWithErrno(socketError);
        tcpConnected_ = true;
        if (!secure_) return Progress::Done;
        if (startTLS() == Progress::Failed) return Progress::Failed;
    }
    return secure_ ? advanceHandshake() : Progress::Done;
}

SocketConnection::Progress SocketConnection::startTLSThroughTunnel(const std::string& host) {
    secure_ = true;
    // Set before startTLS(), which uses it for the server name it sends and for the name check.
    tlsHost_ = host;
    return startTLS();
}

SocketConnection::Progress SocketConnection::startTLS() {
    SSL_CTX* context = TLSContext::acquire(tls_.validatesCertificateChain);
    if (!context) return failTLS(StreamError::kSSLProtocol, "TLS could not be set up");
    ssl_ = SSL_new(context);
    // The SSL object holds its own reference to the context, so the acquired one can go now.
    SSL_CTX_free(context);
    if (!ssl_) return failTLS(StreamError::kSSLProtocol, "TLS could not be set up");
    SSL_set_fd(ssl_, fd_);
    // Names the wanted host in the handshake, so a server with several hosts can pick the matching
    // certificate.
    SSL_set_tlsext_host_name(ssl_, tlsHost_.c_str());
    // The name check is part of chain verification, so it is set only when the chain is validated.
    if (tls_.validatesCertificateChain) SSL_set1_host(ssl_, tlsHost_.c_str());
    if (!presentClientIdentity()) return failTLS(StreamError::kSSLProtocol, openSSLReason("The client identity cannot be used"));
    SSL_set_connect_state(ssl_);
    // The client speaks first in TLS, so the handshake begins with a write.
    return Progress::WantWrite;
}

// The identity first, then the further certificates of its chain.
bool SocketConnection::presentClientIdentity() {
    // Without an identity the further certificates are not sent either.
    if (!tls_.clientIdentity) return true;
    if (SSL_use_certificate(ssl_, tls_.clientIdentity->certificate()) != 1) return false;
    // Loaded after the certificate, because OpenSSL then compares the two and refuses a key that
    // does not belong to it.
    if (SSL_use_PrivateKey(ssl_, tls_.clientIdentity->privateKey()) != 1) return false;
    for (const SecCertificateRef& certificate : tls_.clientCertificates) {
        // The add1 form takes its own reference, so the SecCertificate keeps its own. Null entries
        // are skipped.
        if (certificate && SSL_add1_chain_cert(ssl_, certificate->x509()) != 1) return false;
    }
    return true;
}

SocketConnection::Progress SocketConnection::advanceHandshake() {
    // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier call
    // could distort the result.
    ERR_clear_error();
    int result = SSL_do_handshake(ssl_);
    if (result == 1) return Progress::Done;
    int reason = SSL_get_error(ssl_, result);
    if (reason == SSL_ERROR_WANT_READ) return Progress::WantRead;
    if (reason == SSL_ERROR_WANT_WRITE) return Progress::WantWrite;
    // Looked at before the general causes, so that a rejected certificate gets its own code and
    // text. A host-name mismatch is a verification error too and ends here.
    long verify = SSL_get_verify_result(ssl_);
    if (tls_.validatesCertificateChain && verify != X509_V_OK) {
        return failTLS(StreamError::kSSLCertificateChainInvalid, X509_verify_cert_error_string(verify));
    }
    if (reason == SSL_ERROR_SYSCALL || isUnexpectedEndOfFile()) {
        error_ = StreamError::cfNetwork(StreamError::kConnectionLost, "The server closed the connection during the TLS handshake.");
        return Progress::Failed;
    }
    return failTLS(StreamError::kSSLProtocol, openSSLReason("TLS handshake failed"));
}

// Translates the result of SSL_read or SSL_write; a result of 5 becomes {5, Done} and a proper TLS
// close {0, Done}. A read may ask for WantWrite and a write for WantRead, so the caller must poll
// for the state returned, not for the direction it called. It relies on the caller having cleared
// errno and the error queue just before the operation.
SocketConnection::IOResult SocketConnection::tlsResult(int result, bool reading) {
    if (result > 0) return {result, Progress::Done};
    int reason = SSL_get_error(ssl_, result);
    if (reason == SSL_ERROR_WANT_READ) return {-1, Progress::WantRead};
    if (reason == SSL_ERROR_WANT_WRITE) return {-1, Progress::WantWrite};
    if (reason == SSL_ERROR_ZERO_RETURN) return {0, Progress::Done};
    // errno was zeroed before the call, so a non-zero value belongs to this operation.
    if (reason == SSL_ERROR_SYSCALL && errno != 0) return {-1, failWithErrno(errno)};
    // The peer closed the socket without ending TLS first: the data may be
    // cut short, and nothing about it concerns certificates.
    if ((reason == SSL_ERROR_SYSCALL || isUnexpectedEndOfFile()) && reading) {
        error_ = StreamError::cfNetwork(StreamError::kConnectionLost,
                                        "The server closed the secure connection without a TLS close_notify.");
        return {-1, Progress::Failed};
    }
    return {-1, failTLS(StreamError::kSSLProtocol, openSSLReason(reading ? "TLS read failed" : "TLS write failed"))};
}

// Under TLS, decrypted bytes can remain inside the SSL object where poll does not see them, so
// read until WantRead before waiting on the socket.
SocketConnection::IOResult SocketConnection::read(char* buffer, std::size_t size) {
    if (ssl_) {
        ERR_clear_error();
        errno = 0;
        return tlsResult(SSL_read(ssl_, buffer, static_cast<int>(size)), true);
    }
    ssize_t count = ::recv(fd_, buffer, size, 0);
    if (count >= 0) return {count, Progress::Done};
    // An interrupted call is treated like an empty socket: the caller polls and tries again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {-1, Progress::WantRead};
    return {-1, failWithErrno(errno)};
}

// The count may be smaller than `size`, and the caller then sends the rest. After a Want state
// under TLS, OpenSSL expects the same bytes to be offered again.
SocketConnection::IOResult SocketConnection::write(const char* bytes, std::size_t size) {
    if (ssl_) {
        ERR_clear_error();
        errno = 0;
        return tlsResult(SSL_write(ssl_, bytes, static_cast<int>(size)), false);
    }
    // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a signal.
    ssize_t count = ::send(fd_, bytes, size, MSG_NOSIGNAL);
    if (count >= 0) return {count, Progress::Done};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {-1, Progress::WantWrite};
    return {-1, failWithErrno(errno)};
}

}  // namespace velora::platform::net
