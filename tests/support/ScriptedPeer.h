#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A raw HTTP peer on an ephemeral loopback port for the cases a real server
// will not produce on demand: stalls, dropped connections, chunked and
// close-delimited replies. Each accepted connection runs the script on a
// thread of its own; the script gets the connection and its index (0 for
// the first accepted connection).
class ScriptedPeer {
public:
    class Connection {
    public:
        Connection(ScriptedPeer& peer, int fd) : peer_(peer), fd_(fd) {}
        // The next request's head and body (by "Content-Length"), also kept in
        // the peer's requests(); empty when the client closed the connection first.
        std::string readRequest();
        void send(const std::string& bytes);
        // Blocks until the client closes the connection.
        void waitForClose();
        int fd() const { return fd_; }

    private:
        ScriptedPeer& peer_;
        int fd_;
        std::string pending_;
    };
    using Script = std::function<void(Connection&, int index)>;

    explicit ScriptedPeer(Script script);
    ~ScriptedPeer();

    std::string url(const std::string& path) const;
    int acceptedConnections() const { return accepted_; }
    std::vector<std::string> requests() const;

private:
    Script script_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::vector<int> connectionFds_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;

    void acceptLoop();
    void recordRequest(const std::string& request);
};
