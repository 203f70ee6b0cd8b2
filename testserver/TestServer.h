#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "testserver/RequestRecorder.h"
#include "testserver/RouteTable.h"
#include "testserver/TestCertificateAuthority.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service: one HTTP and one HTTPS listener on 127.0.0.1 that share
// their routes and their recorder. The HTTPS side presents a certificate from
// authority(), made fresh for each server. Handlers run on the listeners' worker
// threads, several at a time; a request is recorded before its handler runs.
// Replies to GET and HEAD honour the request's Range; others are sent whole.
// Every body reaches handlers and the recorder as it was sent, multipart form
// bodies too (the library would otherwise take those apart itself and keep
// no body). Requests no route matches are answered 404. A request sent as to a
// proxy (its target a whole "http://" address) is routed by the address's path;
// slashes in a row in a path route as one (they are recorded as sent).
// A burst of connections waits in an accept queue as deep as the system
// allows. Connections stay alive for many requests, so tests can count them through
// RecordedRequest::remotePort.
class TestServer {
public:
    using Handler = RouteTable::Handler;

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on the given ports, 0 for ephemeral ones; once per server.
    // Throws std::runtime_error when a port cannot be bound.
    void start(int httpPort = 0, int httpsPort = 0);
    // Closes both listeners and waits for requests in progress.
    void stop();

    int port() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    // "https://127.0.0.1:PORT"
    std::string httpsBaseUrl() const;

    void route(const std::string& method, const std::string& path, Handler handler);
    void routePrefix(const std::string& method, const std::string& prefix, Handler handler);
    void routeRegex(const std::string& method, const std::string& pattern, Handler handler);

    RequestRecorder& recorder() { return recorder_; }
    const TestCertificateAuthority& authority() const { return authority_; }

private:
    TestCertificateAuthority authority_;
    RouteTable routes_;
    RequestRecorder recorder_;
    httplib::Server http_;
    httplib::SSLServer https_;
    std::thread httpThread_;
    std::thread httpsThread_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    // The listening socket the library made last, set while binding.
    socket_t boundSocket_ = -1;

    void configure(httplib::Server& server);
    void handle(const httplib::Request& request, httplib::Response& response);
    static void routeByOriginPath(const httplib::Request& request);
    static void mergeRepeatedSlashes(const httplib::Request& request);
    static bool honoursRange(const std::string& method);
    static void ignoreRange(const httplib::Request& request);
    static void hideMultipartType(const httplib::Request& request);
    static void restoreMultipartType(const httplib::Request& request);
    int bind(httplib::Server& server, int port);
    void widenAcceptQueue() const;
    static void waitUntilRunning(const httplib::Server& server);
};

}  // namespace velora::testserver
