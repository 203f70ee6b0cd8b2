#include "testserver/ScriptedHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

ScriptedHttpPeer::ScriptedHttpPeer(Responder responder) : responder_(std::move(responder)) {
    listenOnLoopback();
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

ScriptedHttpPeer::~ScriptedHttpPeer() { stop(); }

void ScriptedHttpPeer::listenOnLoopback() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd_, kBacklog) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0) ::close(listenFd_);
        throw std::runtime_error("scripted peer: cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
}

std::string ScriptedHttpPeer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

int ScriptedHttpPeer::acceptedConnections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

void ScriptedHttpPeer::acceptLoop() {
    while (true) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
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
    HttpRequestReader reader(fd);
    int remotePort = peerPort(fd);
    while (auto request = reader.next()) {
        request->remotePort = remotePort;
        recorder_.record(*request);
        if (!play(fd, responder_(*request))) break;
    }
    std::lock_guard lock(mutex_);
    openConnections_.erase(fd);
    ::close(fd);
}

// False once the connection is closed or broken.
bool ScriptedHttpPeer::play(int fd, const ScriptedReply& reply) {
    for (const ScriptedReply::Step& step : reply.steps()) {
        switch (step.action) {
        case ScriptedReply::Action::Send:
            if (!sendAll(fd, step.bytes)) return false;
            break;
        case ScriptedReply::Action::Stall:
            if (!waitForRelease()) return false;
            break;
        case ScriptedReply::Action::Close:
            shutdown(fd, SHUT_WR);
            return false;
        }
    }
    return true;
}

bool ScriptedHttpPeer::sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t written = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

bool ScriptedHttpPeer::waitForRelease() {
    std::unique_lock lock(mutex_);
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
    stallEnded_.notify_all();
    closeConnections();
}

void ScriptedHttpPeer::closeConnections() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (int fd : openConnections_) shutdown(fd, SHUT_RDWR);
        threads.swap(connectionThreads_);
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace velora::testserver
