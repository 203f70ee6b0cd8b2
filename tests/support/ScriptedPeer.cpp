/*
 * Listens on a loopback port and runs the test's script against each accepted connection. One
 * thread accepts and starts a worker per connection; the script reads and writes through a
 * Connection, whose requests are copied into a list shared under the mutex. Workers only shut
 * their sockets down, and the destructor closes them once every thread has ended.
 */
#include "support/ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

std::string ScriptedPeer::Connection::readRequest() {
    char buffer[16384];
    while (true) {
        auto headEnd = pending_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::size_t length = 0;
            auto field = pending_.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", matched in exactly this spelling and only
            // within the head; without it the body counts as empty.
            if (field != std::string::npos && field < headEnd) length = std::strtoul(pending_.c_str() + field + 16, nullptr, 10);
            // A head ending at 50 with a length of 5 makes 59 bytes. Anything beyond stays in
            // pending_ for the next call.
            std::size_t total = headEnd + 4 + length;
            if (pending_.size() >= total) {
                std::string request = pending_.substr(0, total);
                pending_.erase(0, total);
                peer_.recordRequest(request);
                return request;
            }
        }
        ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
        // A close or error in mid-request also returns empty, and the partial request is not
        // recorded.
        if (count <= 0) return {};
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

void ScriptedPeer::Connection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. One call may take only part of the bytes, hence the
        // loop.
        ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return;
        sent += static_cast<std::size_t>(count);
    }
}

void ScriptedPeer::Connection::waitForClose() {
    char buffer[4096];
    while (recv(fd_, buffer, sizeof buffer, 0) > 0) {
    }
}

ScriptedPeer::ScriptedPeer(Script script) : script_(std::move(script)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 16) != 0) {
        throw std::runtime_error("ScriptedPeer: cannot listen");
    }
    socklen_t length = sizeof address;
    // No port was set before bind, so the system picked one; url() needs it read back.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedPeer::~ScriptedPeer() {
    stopping_ = true;
    // Wakes the acceptor out of accept4. Once it is joined, no worker or descriptor can be added.
    shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        // Ends any recv a script is blocked in, so the joins below can return.
        for (int fd : connectionFds_) shutdown(fd, SHUT_RDWR);
    }
    // Joined without the mutex, which a worker may still need in recordRequest().
    for (auto& worker : workers_) worker.join();
    // Closed only after the joins, so no worker can touch a descriptor number that has been
    // reused.
    for (int fd : connectionFds_) close(fd);
    close(listenFd_);
}

std::string ScriptedPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> ScriptedPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedPeer::recordRequest(const std::string& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
}

void ScriptedPeer::acceptLoop() {
    while (!stopping_) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        int index = accepted_++;
        std::lock_guard lock(mutex_);
        connectionFds_.push_back(fd);
        workers_.emplace_back([this, fd, index] {
            Connection connection(*this, fd);
            script_(connection, index);
            shutdown(fd, SHUT_RDWR);
        });
    }
}
