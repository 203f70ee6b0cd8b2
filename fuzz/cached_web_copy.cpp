// The document viewer's kept copy of a load, any bytes as the file: read
// back when the address is loaded again and replayed to the loading system.
// A copy that does not read starts a load of its own, to a loopback port
// nothing listens on, which is stopped at once. Files live in a scratch data
// folder.
#include <cstdint>
#include <memory>

#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/URLProtocolClient.h"
#include "transport/WvCachingURLProtocol.h"

using namespace velora::platform;
using namespace velora::platform::net;
using velora::transport::WvCachingURLProtocol;

namespace {

// Looks at what the replay hands over, as the loading system would.
class ReplayReader : public URLProtocolClient {
public:
    void wasRedirectedToRequest(URLProtocol&, const URLRequest& request, const URLResponseRef& response) override {
        request.url().absoluteString();
        if (response) response->url();
    }
    void didReceiveResponse(URLProtocol&, const URLResponseRef& response, URLCacheStoragePolicy) override {
        if (response) response->mimeType();
    }
    void didLoadData(URLProtocol&, const Bytes&) override {}
    void didFinishLoading(URLProtocol&) override {}
    void didFailWithError(URLProtocol&, const ErrorRef&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("cached-web-copy");
    FileManager::defaultManager().createDirectory(Paths::cachesDirectory(), true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const URLRequest kRequest(*Url::parse("http://127.0.0.1:9/documents/page.html"));
    FileManager::defaultManager().writeAtomically(WvCachingURLProtocol::cachePathForRequest(kRequest),
                                                 Bytes(data, data + size));
    auto protocol = std::make_shared<WvCachingURLProtocol>(kRequest, std::make_shared<ReplayReader>());
    protocol->startLoading();
    protocol->stopLoading();
    return 0;
}
