#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "testserver/RequestRecorder.h"
#include "testserver/ScriptedReply.h"
#include "testserver/TestCertificateAuthority.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// A raw HTTP peer on 127.0.0.1 for what a real server will not do on demand:
// stalled, truncated, chunked and close-delimited replies, dropped connections,
// and (over TLS, with a certificate of a test authority for "localhost")
// connections cut without ending TLS. It listens on an ephemeral port from
// construction, serves each connection on a thread of its own, records each
// request, then plays the reply the responder scripts for it. The responder
// may run on several connection threads at once. stop() (or destruction)
// closes every connection and ends every stall.
class ScriptedHttpPeer {
public:
    using Responder = std::function<ScriptedReply(const RecordedRequest&)>;

    // Plain HTTP, or TLS with the server certificate of `authority` (which
    // must outlive the peer), on `port` (0: any free one). Throws
    // std::runtime_error when it cannot listen.
    explicit ScriptedHttpPeer(Responder responder, const TestCertificateAuthority* authority = nullptr,
                              int port = 0);
    ~ScriptedHttpPeer();
    ScriptedHttpPeer(const ScriptedHttpPeer&) = delete;
    ScriptedHttpPeer& operator=(const ScriptedHttpPeer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT", or "https://localhost:PORT" over TLS.
    std::string baseUrl() const;
    // Connections accepted so far.
    int acceptedConnections() const;
    RequestRecorder& recorder() { return recorder_; }

    // Lets one stall go on with its script: one waiting now, or else the next
    // to come.
    void releaseStall();
    void stop();

private:
    // One accepted connection, plain or under TLS.
    struct Link {
        int fd = -1;
        SSL* ssl = nullptr;
    };

    Responder responder_;
    SSL_CTX* tlsContext_ = nullptr;
    RequestRecorder recorder_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable stallEnded_;
    bool stopping_ = false;
    int releasedStalls_ = 0;
    int accepted_ = 0;
    std::set<int> openConnections_;
    std::vector<std::thread> connectionThreads_;

    void listenOnLoopback(int port);
    void acceptLoop();
    void makeTLSContext(const TestCertificateAuthority& authority);
    void serve(int fd);
    void serveRequests(Link& link);
    bool play(Link& link, const ScriptedReply& reply);
    static long receive(Link& link, char* buffer, std::size_t size);
    static bool sendAll(Link& link, const std::string& bytes);
    // False once the connection breaks or the peer stops.
    bool sendProduced(Link& link, const ScriptedReply::Producer& producer);
    bool isStopping() const;
    // False when the peer stopped while waiting.
    bool waitForRelease();
    void closeConnections();
};

}  // namespace velora::testserver
