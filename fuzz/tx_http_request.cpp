// A server's replies, any bytes, as a request of the transport reads them
// off a loopback connection: its head, cookies, length and encoding, a body
// kept in memory, handed over as it comes or written to a file (gzip inflated
// as it arrives or at the end, the size caps), a resumed download's
// Content-Range, redirects and 401/407 challenges answered with credentials.
// The first two bytes pick the request's settings; the rest holds the
// replies, one per connection the request opens, separated by
// kReplySeparator; later connections hear a short plain reply. The request
// runs synchronously on a manual clock, so its timers never fire and a run
// lasts as long as the replies take to arrive.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/ScratchDataFolder.h"
#include "fuzz/support/ReplyServer.h"
#include "platform/foundation/ManualClock.h"
#include "transport/TxConnectionPool.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxResumeValidators.h"

using namespace velora::platform;
using namespace velora::transport;

namespace {

constexpr std::string_view kReplySeparator = "--next-reply--";
constexpr std::string_view kFollowUpReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
constexpr std::string_view kPartialFile = "0123456789";
constexpr std::string_view kPartialFileETag = "\"v1\"";
constexpr std::uint64_t kSmallCap = 64;

enum Destination : std::uint8_t { kInMemory, kToFile, kResumedFile, kToDataBlock };

enum Option : std::uint8_t {
    kFollowsRedirects = 4,
    kHasCredentials = 8,
    kThroughProxy = 16,
    kAcceptsGzip = 32,
    kKeepsConnection = 64,
    kSmallCaps = 128,
};

enum MoreOption : std::uint8_t {
    kSecure = 1,
    kInflatesAtEnd = 2,
    kHeadRequest = 4,
    kRFC2616Redirects = 8,
    kShowsAccurateProgress = 16,
    kPresentsCredentialsFirst = 32,
};

velora::fuzz::ReplyServer& server() {
    static auto* instance = new velora::fuzz::ReplyServer(std::string(kFollowUpReply));
    return *instance;
}

struct Setup {
    std::string folder;

    Setup() {
        ManualClock::install();
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
        folder = velora::fuzz::useScratchDataFolder("tx_http_request") + "/downloads";
    }
};

const Setup& setup() {
    static const Setup* instance = new Setup;
    return *instance;
}

// The partial file of an earlier attempt, of the version kPartialFileETag names.
void leavePartialFile(const std::string& path) {
    std::ofstream(path, std::ios::binary) << kPartialFile;
    auto headers = Dict::make();
    headers->set("ETag", Value(std::string(kPartialFileETag)));
    TxResumeValidators().keep(path, headers);
}

void sendTo(TxHTTPRequest& request, std::uint8_t destination) {
    std::error_code ignored;
    std::filesystem::create_directories(setup().folder, ignored);
    const std::string file = setup().folder + "/download.bin";
    switch (destination) {
    case kInMemory: break;
    case kResumedFile:
        leavePartialFile(file + ".part");
        request.setAllowResumeForFileDownloads(true);
        [[fallthrough]];
    case kToFile:
        request.setDownloadDestinationPath(file);
        request.setTemporaryFileDownloadPath(file + ".part");
        break;
    case kToDataBlock: request.setDataReceivedBlock([](const Bytes&) {}); break;
    }
}

TxHTTPRequestRef makeRequest(std::uint8_t options, std::uint8_t more) {
    // A secure request only through the proxy: the server speaks no TLS, so
    // only a tunnel's CONNECT gets its reply.
    const bool secure = (options & kThroughProxy) && (more & kSecure);
    const std::string port = std::to_string(server().port());
    auto request = TxHTTPRequest::requestWithURL(
        Url::parse(std::string(secure ? "https" : "http") + "://127.0.0.1:" + port + "/files/a.bin?v=1"));
    request->setUseSessionPersistence(false);
    request->setUseCookiePersistence(false);
    request->setUseKeychainPersistence(false);
    request->setValidatesSecureCertificate(false);
    if (more & kHeadRequest) request->setRequestMethod("HEAD");
    sendTo(*request, options & 3);
    request->setShouldRedirect(options & kFollowsRedirects);
    request->setShouldUseRFC2616RedirectBehaviour(more & kRFC2616Redirects);
    if (options & kHasCredentials) {
        request->setUsername("ann");
        request->setPassword("secret");
        request->setDomain("HOME");
        request->setProxyUsername("bob");
        request->setProxyPassword("hidden");
        request->setShouldPresentCredentialsBeforeChallenge(more & kPresentsCredentialsFirst);
    }
    if (options & kThroughProxy) {
        request->setProxyHost("127.0.0.1");
        request->setProxyPort(server().port());
    }
    request->setAllowCompressedResponse(options & kAcceptsGzip);
    request->setShouldWaitToInflateCompressedResponses(more & kInflatesAtEnd);
    request->setShouldAttemptPersistentConnection(options & kKeepsConnection);
    if (options & kSmallCaps) {
        request->setMaxResponseDataLength(kSmallCap);
        request->setMaxFileDataLength(kSmallCap);
    }
    request->setShowAccurateProgress(more & kShowsAccurateProgress);
    return request;
}

// Connections the request left kept alive are closed, so that no run hands
// the next one a connection.
void closeKeptConnections() {
    TxConnectionPool& pool = TxConnectionPool::shared();
    for (const auto& record : pool.records()) {
        if (record->stream) record->stream->close();
        pool.abandon(record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    setup();
    const std::string_view replies(reinterpret_cast<const char*>(data + 2), size - 2);
    server().setReplies(velora::fuzz::ReplyServer::split(replies, kReplySeparator));
    {
        auto request = makeRequest(data[0], data[1]);
        request->startSynchronous();
        request->responseString();
        request->responseCookies();
    }
    closeKeptConnections();
    std::error_code ignored;
    std::filesystem::remove_all(setup().folder, ignored);
    return 0;
}
