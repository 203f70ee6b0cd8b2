// The photo grid's image downloads, any bytes as a reply: the first byte
// picks the declared length (none, true or false), the second the size of
// the pieces the body arrives in, the third how small a tile the picture is
// decoded for; the rest is the body. It is loaded by the image loader over a
// budget of its own, decoded on the loader's worker, handed to the main
// loop, stored, and then read back from disk by the cache's reader for a
// screen. Checks: a picture has the detail asked of it and no more than a
// screen's, and the budget never holds more than its capacity and is all
// given back once the download is over.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/photos/webimages/CiImageCache.h"
#include "Classes/photos/webimages/CiImageDownloadBudget.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLProtocol.h"
#include "platform/net/URLResponse.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::app;

namespace {

constexpr const char* kScheme = "fuzzimage";
constexpr std::size_t kShare = 4 * 1024 * 1024;
constexpr auto kPatience = std::chrono::seconds(30);

Bytes reply;
std::int64_t declaredLength = URLResponse::kUnknownLength;
std::size_t pieceSize = 1;

// Answers every load with the reply of the current input, on the main loop.
class ReplyProtocol : public URLProtocol {
public:
    static constexpr const char* kClassName = "FuzzImageReply";
    static bool canInitWithRequest(const URLRequest& request) { return request.url().scheme() == kScheme; }
    static URLRequest canonicalRequestForRequest(const URLRequest& request) { return request; }

    using URLProtocol::URLProtocol;

    void startLoading() override {
        Dict headers;
        if (declaredLength >= 0) headers = Dict{{"Content-Length", std::to_string(declaredLength)}};
        client()->didReceiveResponse(*this, std::make_shared<URLResponse>(request().url(), 200, headers),
                                     URLCacheStorageNotAllowed);
        for (std::size_t at = 0; at < reply.size() && !stopped_; at += pieceSize) {
            const auto end = reply.begin() + static_cast<std::ptrdiff_t>(std::min(reply.size(), at + pieceSize));
            client()->didLoadData(*this, Bytes(reply.begin() + static_cast<std::ptrdiff_t>(at), end));
        }
        if (!stopped_) client()->didFinishLoading(*this);
    }
    void stopLoading() override { stopped_ = true; }

private:
    bool stopped_ = false;
};

class Arrival : public CiWebImageManagerDelegate {
public:
    UIImageRef image;
    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& delivered) override {
        image = delivered;
    }
};

class DiskAnswer : public CiImageCacheDelegate {
public:
    bool answered = false;
    UIImageRef image;
    void imageCacheDidFindImage(CiImageCache&, const UIImageRef& found, const std::string&, const std::any&) override {
        image = found;
        answered = true;
    }
    void imageCacheDidNotFindImageForKey(CiImageCache&, const std::string&, const std::any&) override {
        answered = true;
    }
};

struct Loader {
    CiImageCache cache{Paths::cachesDirectory() + "/" + CiImageCache::kFolderName};
    CiImageDownloadBudget budget{2 * kShare, kShare};
    CiWebImageManagerRef manager = CiWebImageManager::create(cache, budget);
};

Loader& loader() {
    static auto* shared = new Loader();
    return *shared;
}

void check(bool holds) {
    if (!holds) std::abort();
}

void checkPicture(const UIImageRef& image, const ReductionTarget& target) {
    if (!image) return;
    check(CiImageCache::serves(*image, target));
    const auto& pixels = image->CGImage();
    check(std::max(pixels.pixelWidth(), pixels.pixelHeight()) <= CiImageCache::decodedSideLimit());
}

// Every download ends with the stop notification, and a finished one with
// its decoding back on the main loop: the budget is all given back then.
void download(const Url& address, const ReductionTarget& target) {
    Loader& shared = loader();
    auto arrival = std::make_shared<Arrival>();
    shared.manager->downloadWithURL(address, arrival, target);
    check(RunLoop::main().runUntil([&] { return shared.manager->runningDownloads() == 0; }, kPatience));
    check(RunLoop::main().runUntil([&] { return shared.budget.inUse() == 0; }, kPatience));
    check(shared.budget.peakUse() <= shared.budget.capacity());
    checkPicture(arrival->image, target);
}

void readBack(const std::string& key) {
    Loader& shared = loader();
    shared.cache.waitForWrites();
    shared.cache.clearMemory();
    auto answer = std::make_shared<DiskAnswer>();
    shared.cache.queryDiskCacheForKey(key, answer, {}, CiImageCache::screenTarget());
    check(RunLoop::main().runUntil([&] { return answer->answered; }, kPatience));
    checkPicture(answer->image, CiImageCache::screenTarget());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("web-image-download");
    URLProtocol::registerClass(URLProtocol::classOf<ReplyProtocol>());
    loader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int round = 0;
    if (size < 3) return 0;
    reply.assign(data + 3, data + size);
    const std::int64_t length = static_cast<std::int64_t>(reply.size());
    declaredLength = data[0] % 3 == 0 ? URLResponse::kUnknownLength : data[0] % 3 == 1 ? length : length / 2 + 1;
    pieceSize = 1 + static_cast<std::size_t>(data[1]) * 64;
    const ReductionTarget tile{CiImageCache::decodedSideLimit(), 1 + data[2]};
    // A new address each time: one whose bytes did not decode is never asked for again.
    const Url address = *Url::parse(std::string(kScheme) + "://pictures/" + std::to_string(round++));
    download(address, tile);
    readBack(address.absoluteString());
    return 0;
}
