#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace velora::fuzz {

// A peer on 127.0.0.1 for targets that fuzz what a server sends: the n-th
// connection since setReplies() hears the n-th reply, every later one the
// follow-up reply. It reads the request's head (a CONNECT's too), writes the
// reply, ends its side and waits for the client to close, or gives up on a
// connection idle for two seconds. One thread serves every connection, so one
// the client keeps open holds up no other. Its port is the one LoopbackOnly
// lets the target reach.
class ReplyServer {
public:
    explicit ReplyServer(std::string followUpReply);
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    int port() const { return port_; }
    void setReplies(std::vector<std::string> replies);

    // The pieces of `input` between `separator`s, empty ones included.
    static std::vector<std::string> split(std::string_view input, std::string_view separator);

private:
    struct Connection {
        int fd = -1;
        std::chrono::steady_clock::time_point lastActivity;
        std::string received;
        std::string reply;
        std::size_t sent = 0;
        bool replying = false;
        bool draining = false;
    };

    int listener_ = -1;
    int port_ = 0;
    const std::string followUpReply_;
    std::mutex mutex_;
    std::vector<std::string> replies_;
    std::size_t served_ = 0;

    std::list<Connection> connections_;  // the serving thread's

    void serve();
    void acceptConnection();
    std::string nextReply();
    // False once the connection is done with.
    bool receive(Connection& connection);
    bool send(Connection& connection);
};

}  // namespace velora::fuzz
