/*
 * Runs a small poll loop on a detached thread that takes each connection through three states:
 * collecting the request's head, writing the reply, and draining what the client still sends.
 * setReplies() on the target's thread and nextReply() on the serving thread share the list of
 * replies under mutex_; the connections belong to the serving thread alone and need no lock.
 */
#include "fuzz/support/ReplyServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>

#include "fuzz/support/LoopbackOnly.h"

namespace velora::fuzz {

namespace {

constexpr auto kPatience = std::chrono::seconds(2);

bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

// The port stays 0 for bind(), so the kernel picks a free one and getsockname() tells which. The
// detached thread goes on using this object, so it must live as long as the process.
ReplyServer::ReplyServer(std::string followUpReply) : followUpReply_(std::move(followUpReply)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener_, 64);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    LoopbackOnly::allowPort(port_);
    std::thread([this] { serve(); }).detach();
}

void ReplyServer::setReplies(std::vector<std::string> replies) {
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
    served_ = 0;
}

// Input without a separator, even empty input, gives one piece; "a--" cut at "--" gives "a" and
// "". The separator must not be empty, or start would never move on.
std::vector<std::string> ReplyServer::split(std::string_view input, std::string_view separator) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find(separator, start);
        pieces.emplace_back(input.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + separator.size();
    }
}

void ReplyServer::serve() {
    std::vector<pollfd> watched;
    for (;;) {
        watched.assign(1, pollfd{listener_, POLLIN, 0});
        for (const Connection& connection : connections_) {
            watched.push_back({connection.fd, static_cast<short>(connection.replying ? POLLOUT : POLLIN), 0});
        }
        // Wakes at least twice a second, so idle connections are timed out even when nothing
        // happens.
        poll(watched.data(), watched.size(), 500);
        // New connections go to the end of the list, so watched[1] still matches the first
        // connection and so on; they are first polled in the next round.
        if (watched[0].revents) acceptConnection();
        const auto now = std::chrono::steady_clock::now();
        auto connection = connections_.begin();
        for (std::size_t index = 1; index < watched.size(); ++index) {
            const short ready = watched[index].revents;
            bool open = true;
            if (ready & POLLOUT) open = send(*connection);
            else if (ready) open = receive(*connection);
            else open = now - connection->lastActivity < kPatience;
            if (open) {
                ++connection;
                continue;
            }
            close(connection->fd);
            connection = connections_.erase(connection);
        }
    }
}

void ReplyServer::acceptConnection() {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) return;
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    connection.lastActivity = std::chrono::steady_clock::now();
}

// Called once a request's head is complete, so a connection that closes before that uses up no
// reply.
std::string ReplyServer::nextReply() {
    std::lock_guard lock(mutex_);
    return served_ < replies_.size() ? replies_[served_++] : followUpReply_;
}

// Closing with the client's bytes unread would reset the connection and
// could take the reply's end with it, so what comes after the head is read
// and dropped until the client closes.
bool ReplyServer::receive(Connection& connection) {
    char buffer[4096];
    const long count = read(connection.fd, buffer, sizeof buffer);
    if (count < 0) return wouldBlock();
    if (count == 0) return false;
    connection.lastActivity = std::chrono::steady_clock::now();
    if (connection.draining) return true;
    connection.received.append(buffer, static_cast<std::size_t>(count));
    if (connection.received.find("\r\n\r\n") == std::string::npos) return true;
    connection.reply = nextReply();
    connection.replying = true;
    return send(connection);
}

// The count in sent lasts between calls: if 4 of 10 bytes went out before the socket filled, the
// next POLLOUT goes on from byte 4. An empty reply goes straight to the shutdown.
bool ReplyServer::send(Connection& connection) {
    while (connection.sent < connection.reply.size()) {
        const long count = ::send(connection.fd, connection.reply.data() + connection.sent,
                                  connection.reply.size() - connection.sent, MSG_NOSIGNAL);
        if (count < 0) return wouldBlock();
        connection.sent += static_cast<std::size_t>(count);
        connection.lastActivity = std::chrono::steady_clock::now();
    }
    shutdown(connection.fd, SHUT_WR);
    connection.replying = false;
    connection.draining = true;
    return true;
}

}  // namespace velora::fuzz
