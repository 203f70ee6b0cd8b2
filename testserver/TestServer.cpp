#include "testserver/TestServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr const char* kAnyPath = ".*";
// High enough that no test runs into the server closing a kept-alive connection.
constexpr std::size_t kKeepAliveMaxRequests = 10000;
// Stopping waits for idle kept-alive connections this long, so keep it short.
constexpr time_t kKeepAliveIdleSeconds = 1;
constexpr const char* kContentTypeHeader = "Content-Type";
constexpr const char* kMultipartFormType = "multipart/form-data";
// Where a multipart form body's type waits while the library reads the body.
constexpr const char* kHiddenContentType = "X-Velora-Hidden-Content-Type";

// Fields the server library adds to the request's headers itself.
bool isConnectionDetail(const std::string& name) {
    static const std::set<std::string> details = {"LOCAL_ADDR", "LOCAL_PORT", "REMOTE_ADDR", "REMOTE_PORT"};
    return details.contains(name);
}

RecordedRequest recordOf(const httplib::Request& request) {
    RecordedRequest recorded{request.method, request.path, {}, {}, request.body, request.remote_port};
    auto question = request.target.find('?');
    if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
    for (const auto& field : request.headers) {
        if (!isConnectionDetail(field.first)) recorded.headers.push_back(field);
    }
    return recorded;
}

std::string urlOf(const char* scheme, int port) {
    return std::string(scheme) + "://" + kLoopbackAddress + ":" + std::to_string(port);
}

}  // namespace

TestServer::TestServer() : https_(authority_.serverCertificate(), authority_.serverKey()) {
    configure(http_);
    configure(https_);
}

TestServer::~TestServer() { stop(); }

void TestServer::configure(httplib::Server& server) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server.Get(kAnyPath, handler);
    server.Post(kAnyPath, handler);
    server.Put(kAnyPath, handler);
    server.Patch(kAnyPath, handler);
    server.Delete(kAnyPath, handler);
    server.Options(kAnyPath, handler);
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        hideMultipartType(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_keep_alive_max_count(kKeepAliveMaxRequests);
    server.set_keep_alive_timeout(kKeepAliveIdleSeconds);
    // The library writes a reply's head and body apart; with Nagle's
    // algorithm the body then waits for the client's delayed acknowledgement
    // of the head, some 40 ms a reply on a kept-alive connection.
    server.set_tcp_nodelay(true);
    server.set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        boundSocket_ = socket;
    });
}

void TestServer::handle(const httplib::Request& request, httplib::Response& response) {
    restoreMultipartType(request);
    recorder_.record(recordOf(request));
    routeByOriginPath(request);
    mergeRepeatedSlashes(request);
    if (!honoursRange(request.method)) ignoreRange(request);
    if (!routes_.dispatch(request, response)) response.status = 404;
}

// A request sent to the service as to a proxy names the whole address
// ("http://host:port/path"); it is served as its host would serve the path.
// Cast as in ignoreRange().
void TestServer::routeByOriginPath(const httplib::Request& request) {
    constexpr std::string_view kPlainScheme = "http://";
    if (!request.path.starts_with(kPlainScheme)) return;
    const auto pathStart = request.path.find('/', kPlainScheme.size());
    const_cast<httplib::Request&>(request).path =
        pathStart == std::string::npos ? "/" : request.path.substr(pathStart);
}

// As the operator's web servers do: "//marketPlat/x" is "/marketPlat/x".
// Cast as in ignoreRange().
void TestServer::mergeRepeatedSlashes(const httplib::Request& request) {
    std::string& path = const_cast<httplib::Request&>(request).path;
    path.erase(std::unique(path.begin(), path.end(), [](char a, char b) { return a == '/' && b == '/'; }), path.end());
}

bool TestServer::honoursRange(const std::string& method) { return method == "GET" || method == "HEAD"; }

// The server library cuts any reply to the request's parsed Range once the
// handler returns, and answers 416 where the range lies past the reply. A
// Range means something for GET alone; an upload chunk's Range describes the
// bytes it carries. The library's request object is not const, only the
// reference handlers get, so clearing its parsed ranges is sound.
void TestServer::ignoreRange(const httplib::Request& request) {
    const_cast<httplib::Request&>(request).ranges.clear();
}

// The library reads the body after this, as plain bytes unless the type says
// multipart form data. Handlers take their own request object apart, so
// changing its headers before the body is read is sound (as above).
void TestServer::hideMultipartType(const httplib::Request& request) {
    auto& headers = const_cast<httplib::Request&>(request).headers;
    auto type = headers.find(kContentTypeHeader);
    if (type == headers.end() || !type->second.starts_with(kMultipartFormType)) return;
    std::string value = type->second;
    headers.erase(type);
    headers.emplace(kHiddenContentType, std::move(value));
}

void TestServer::restoreMultipartType(const httplib::Request& request) {
    auto& headers = const_cast<httplib::Request&>(request).headers;
    auto hidden = headers.find(kHiddenContentType);
    if (hidden == headers.end()) return;
    std::string value = hidden->second;
    headers.erase(hidden);
    headers.emplace(kContentTypeHeader, std::move(value));
}

void TestServer::start(int httpPort, int httpsPort) {
    httpPort_ = bind(http_, httpPort);
    httpsPort_ = bind(https_, httpsPort);
    httpThread_ = std::thread([this] { http_.listen_after_bind(); });
    httpsThread_ = std::thread([this] { https_.listen_after_bind(); });
    waitUntilRunning(http_);
    waitUntilRunning(https_);
}

int TestServer::bind(httplib::Server& server, int port) {
    boundSocket_ = -1;
    int bound = port == 0 ? server.bind_to_any_port(kLoopbackAddress)
                          : (server.bind_to_port(kLoopbackAddress, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error(std::string("test server: cannot listen on ") + kLoopbackAddress + " port " +
                                 std::to_string(port));
    }
    widenAcceptQueue();
    return bound;
}

// The library listens with a queue of five: a burst of connections, such as a
// grid of thumbnails asking for hundreds at once, overflows it, and the
// system resets what does not fit or drops it until the client's SYN is sent
// again, seconds to minutes later. Listening again on the bound socket widens
// the queue to the system's limit.
void TestServer::widenAcceptQueue() const {
    if (boundSocket_ < 0 || ::listen(boundSocket_, SOMAXCONN) != 0) {
        throw std::runtime_error("test server: cannot widen the accept queue");
    }
}

// A stop() that came before the accept loop had begun would be lost, and the
// loop would never end.
void TestServer::waitUntilRunning(const httplib::Server& server) {
    while (!server.is_running()) std::this_thread::yield();
}

void TestServer::stop() {
    http_.stop();
    https_.stop();
    if (httpThread_.joinable()) httpThread_.join();
    if (httpsThread_.joinable()) httpsThread_.join();
}

std::string TestServer::baseUrl() const { return urlOf("http", httpPort_); }

std::string TestServer::httpsBaseUrl() const { return urlOf("https", httpsPort_); }

void TestServer::route(const std::string& method, const std::string& path, Handler handler) {
    routes_.add(method, RouteTable::Match::Exact, path, std::move(handler));
}

void TestServer::routePrefix(const std::string& method, const std::string& prefix, Handler handler) {
    routes_.add(method, RouteTable::Match::Prefix, prefix, std::move(handler));
}

void TestServer::routeRegex(const std::string& method, const std::string& pattern, Handler handler) {
    routes_.add(method, RouteTable::Match::Regex, pattern, std::move(handler));
}

}  // namespace velora::testserver
