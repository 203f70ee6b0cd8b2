/*
 * Runs the picture manager and its downloader against a local HTTP server, from the request to the
 * decoded picture in a delegate or view. A request looks in the cache first, then joins or starts
 * a download, whose body is decoded off the main thread and reported on the main run loop. The
 * tests hold replies back with a gate until enough requests wait, and count requests at the server
 * and start and stop notifications in the application. Bodies that are endless, too large,
 * undecodable or of unknown length check the limits and what is remembered as failed.
 */
#include "Classes/photos/webimages/CiWebImageManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "Classes/photos/webimages/UIImageViewWebCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PngCodec.h"
#include "support/system/TempDirectory.h"
#include "support/system/ThreadPageFaults.h"
#include "support/graphics/TestPictures.h"
#include "testserver/TestServer.h"

using namespace velora::app;
using namespace velora::testsupport;
using velora::testserver::TestServer;

namespace {

const Bytes kPicture = *PngCodec::encode(TestPictures::make(16, 12, [](int x, int y) { return Rgba{x, y, 7, 255}; }));
// Noise, which a PNG cannot pack: about 1.4 MB.
const Bytes& largePicture() {
    // Encoded once, on first use, and shared by the server's threads and the tests.
    static const Bytes bytes = *PngCodec::encode(TestPictures::make(800, 600, [](int x, int y) {
        // Mixes both coordinates into 32 bits by multiplying with overflow, which unsigned
        // arithmetic defines; the top three bytes become the colours.
        const std::uint32_t noise = (static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u) * 2654435761u;
        return Rgba{static_cast<int>(noise >> 24), static_cast<int>(noise >> 16 & 255), static_cast<int>(noise >> 8 & 255), 255};
    }));
    return bytes;
}
constexpr std::size_t kEndlessPiece = 64 * 1024;

// Counts what one delegate hears, with lengths and bytes kept apart so that a reply without a
// declared length can be told from one with it.
class ImageRecorder : public CiWebImageManagerDelegate {
public:
    int images = 0;
    std::vector<std::int64_t> responseLengths;
    std::int64_t receivedBytes = 0;

    void webImageManagerDidReceiveRspWithContentLength(CiWebImageManager&, std::int64_t length) override {
        responseLengths.push_back(length);
    }
    void webImageManagerDidReceiveDataWithByteLength(CiWebImageManager&, std::int64_t length) override {
        receivedBytes += length;
    }
    void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef&) override { ++images; }
};

// Holds picture replies while closed, so that requests can gather first.
class Gate {
public:
    void close() { set(false); }
    void open() { set(true); }
    void pass() {
        std::unique_lock lock(mutex_);
        // Passes at once when open. The time limit keeps a server thread from waiting for good
        // when a test ends early.
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;

    void set(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
        // Wakes all waiting replies, since several requests may be held at the same gate.
        changed_.notify_all();
    }
};

void servePictures(TestServer& server, Gate* gate = nullptr) {
    server.routeRegex("GET", "/pic/(\\w+)", [gate](const httplib::Request&, httplib::Response& response) {
        // Only the /pic/ replies wait at the gate; the other routes answer at once even while it
        // is closed.
        if (gate) gate->pass();
        response.set_content(std::string(kPicture.begin(), kPicture.end()), "image/png");
    });
    server.route("GET", "/chunked", [](const httplib::Request&, httplib::Response& response) {
        // A chunked reply carries no Content-Length, so the client learns the size only when the
        // body ends.
        response.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
            sink.write(reinterpret_cast<const char*>(kPicture.data()), kPicture.size());
            sink.done();
            return true;
        });
    });
    server.route("GET", "/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body>no picture</body></html>", "text/html");
    });
    server.route("GET", "/large", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(largePicture().begin(), largePicture().end()), "image/png");
    });
    // The large picture in pieces, with no length given ahead.
    server.route("GET", "/pieces", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("image/png", [](std::size_t offset, httplib::DataSink& sink) {
            const Bytes& bytes = largePicture();
            // The last piece is whatever remains, and only then is the body marked as done.
            const std::size_t length = std::min(kEndlessPiece, bytes.size() - offset);
            sink.write(reinterpret_cast<const char*>(bytes.data()) + offset, length);
            if (offset + length == bytes.size()) sink.done();
            return true;
        });
    });
    // A body that never ends, until the client hangs up.
    server.routeRegex("GET", "/endless/(\\w+)", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
            static const std::string piece(kEndlessPiece, 'x');
            // A write that fails because the client has hung up returns false, which ends this
            // otherwise endless reply.
            return sink.write(piece.data(), piece.size());
        });
    });
    server.route("GET", "/huge", [](const httplib::Request&, httplib::Response& response) {
        // One byte over the downloader's limit, with its length declared.
        response.set_content(std::string(CiWebImageDownloader::kMaxImageBytes + 1, 'x'), "image/png");
    });
}

// The order of members matters, as they are destroyed in reverse: the server goes before the gate
// its handlers use, and the manager before the cache it was created with.
class CiWebImageManagerTest : public ::testing::Test {
protected:
    TempDirectory temp;
    CiImageCache cache{temp / "ImageCache"};
    CiWebImageManagerRef manager = CiWebImageManager::create(cache);
    Gate gate;
    TestServer server;
    int starts = 0;
    int stops = 0;

    void SetUp() override {
        servePictures(server, &gate);
        server.start();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Counts every downloader's notifications, whichever manager started it, so a test with
        // its own manager can use the same counters.
        center.addObserver(this, CiWebImageDownloader::kDownloadStartNotification, nullptr,
                           [this](const Notification&) { ++starts; });
        center.addObserver(this, CiWebImageDownloader::kDownloadStopNotification, nullptr,
                           [this](const Notification&) { ++stops; });
    }
    void TearDown() override {
        // Lets held replies finish before the server is destroyed, even when a test failed with
        // the gate closed.
        gate.open();
        // The observers capture this fixture and must not outlive it.
        NotificationCenter::defaultCenter().removeObserver(this);
    }

    Url url(const std::string& path) const { return *Url::parse(server.baseUrl() + path); }
    // Counts the requests that reached the server for a path, which is how tests tell a download
    // from an answer out of the cache.
    std::size_t gets(const std::string& path) {
        auto requests = server.recorder().requests();
        return static_cast<std::size_t>(
            std::ranges::count_if(requests, [&](const auto& request) { return request.path == path; }));
    }
    void runUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(RunLoop::main().runUntil(done, std::chrono::seconds(60)));
    }
    std::shared_ptr<UIImageViewWebCache> view() {
        return std::make_shared<UIImageViewWebCache>(CGRect{}, manager.get());
    }
};

TEST_F(CiWebImageManagerTest, TwoViewsShareOneDownloadAndAThirdIsAnsweredFromMemoryAtOnce) {
    auto first = view();
    auto second = view();
    auto placeholder = UIImage::imageWithData(kPicture);
    gate.close();
    first->setImageWithURL(url("/pic/a"), placeholder);
    second->setImageWithURL(url("/pic/a"));
    EXPECT_EQ(first->image(), placeholder);
    // Requests count as waiting only some time after they are made, so the gate stays closed until
    // both are there; otherwise the first could finish before the second joins.
    runUntil([&] { return manager->waitingCount() == 2; });
    gate.open();
    runUntil([&] { return first->image() != placeholder && second->image(); });
    EXPECT_EQ(first->image(), second->image());
    EXPECT_EQ(gets("/pic/a"), 1u);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);

    auto third = view();
    third->setImageWithURL(url("/pic/a"));
    // No run loop turns between the request and this check: the picture comes from memory within
    // the call.
    EXPECT_EQ(third->image(), first->image());
    EXPECT_EQ(manager->imageWithURL(url("/pic/a")), first->image());
}

TEST_F(CiWebImageManagerTest, AfterClearMemoryADiskHitFillsMemoryWithoutARequest) {
    auto recorder = std::make_shared<ImageRecorder>();
    manager->downloadWithURL(url("/pic/b"), recorder);
    runUntil([&] { return recorder->images == 1; });
    // The picture may reach its delegate before its file is written, and without the file the
    // second request would download again.
    cache.waitForWrites();
    cache.clearMemory();

    manager->downloadWithURL(url("/pic/b"), recorder);
    // Still one: a disk hit is answered later, from the run loop.
    EXPECT_EQ(recorder->images, 1);
    runUntil([&] { return recorder->images == 2; });
    EXPECT_EQ(gets("/pic/b"), 1u);
    EXPECT_TRUE(cache.imageFromKey(url("/pic/b").absoluteString(), false));
}

TEST_F(CiWebImageManagerTest, WaitingEntriesAreWithdrawnOneAtATime) {
    auto twice = std::make_shared<ImageRecorder>();
    auto once = std::make_shared<ImageRecorder>();
    gate.close();
    manager->downloadWithURL(url("/pic/c"), twice);
    manager->downloadWithURL(url("/pic/c"), twice);
    manager->downloadWithURL(url("/pic/c"), once);
    runUntil([&] { return manager->waitingCount() == 3; });
    // Takes away the one entry of this delegate; two others still want the picture, so the
    // download must go on.
    manager->cancelForDelegate(once.get());
    EXPECT_EQ(manager->runningDownloads(), 1u);
    gate.open();
    runUntil([&] { return twice->images == 2; });
    EXPECT_EQ(once->images, 0);

    auto last = std::make_shared<ImageRecorder>();
    gate.close();
    manager->downloadWithURL(url("/pic/d"), last);
    manager->downloadWithURL(url("/pic/d"), last);
    runUntil([&] { return manager->waitingCount() == 2; });
    // Takes away both entries at once. With nobody left waiting the download is stopped too, and
    // its stop is posted before the call returns.
    manager->cancelForAllDelegate(last.get());
    EXPECT_EQ(manager->waitingCount(), 0u);
    EXPECT_EQ(manager->runningDownloads(), 0u);
    EXPECT_EQ(starts, stops);
}

TEST_F(CiWebImageManagerTest, DelegatesOfOneDownloadHearItLastAskedFirstAfterWithdrawingTheirFirstEntry) {
    struct Named : CiWebImageManagerDelegate {
        std::string name;
        std::vector<std::string>* heard;
        Named(std::string named, std::vector<std::string>* log) : name(std::move(named)), heard(log) {}
        void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef&) override { heard->push_back(name); }
    };
    std::vector<std::string> heard;
    auto a = std::make_shared<Named>("a", &heard);
    auto b = std::make_shared<Named>("b", &heard);
    gate.close();
    // Entries stand as a, b, a, b, a. Withdrawing b's first leaves a, a, b, a, heard from the last
    // as a, b, a, a; withdrawing b's second instead would give a, a, b, a.
    for (const auto& delegate : {a, b, a, b, a}) manager->downloadWithURL(url("/pic/g"), delegate);
    runUntil([&] { return manager->waitingCount() == 5; });
    manager->cancelForDelegate(b.get());
    gate.open();
    runUntil([&] { return heard.size() == 4; });
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "a", "a"}));
    EXPECT_EQ(manager->waitingCount(), 0u);
}

TEST_F(CiWebImageManagerTest, ProgressIsPassedOnExceptAnUnknownLength) {
    auto sized = std::make_shared<ImageRecorder>();
    auto chunked = std::make_shared<ImageRecorder>();
    manager->downloadWithURL(url("/pic/e"), sized);
    manager->downloadWithURL(url("/chunked"), chunked);
    runUntil([&] { return sized->images == 1 && chunked->images == 1; });
    EXPECT_EQ(sized->responseLengths, std::vector<std::int64_t>{static_cast<std::int64_t>(kPicture.size())});
    EXPECT_EQ(sized->receivedBytes, static_cast<std::int64_t>(kPicture.size()));
    // A length that is not known is not reported at all, while the bytes received are still
    // counted in full.
    EXPECT_TRUE(chunked->responseLengths.empty());
    EXPECT_EQ(chunked->receivedBytes, static_cast<std::int64_t>(kPicture.size()));
}

TEST_F(CiWebImageManagerTest, OnlyAnUndecodableReplyIsRememberedAsFailed) {
    struct Case {
        std::string path;
        bool remembered;
    };
    // A page that arrives whole but is no picture would fail again, so it is remembered. A missing
    // path and an oversized body are not, and each is asked for twice.
    for (const Case& failure : {Case{"/page", true}, Case{"/missing", false}, Case{"/huge", false}}) {
        SCOPED_TRACE(failure.path);
        auto recorder = std::make_shared<ImageRecorder>();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            int stopsBefore = stops;
            manager->downloadWithURL(url(failure.path), recorder);
            // The remembered address starts no download, so no stop would ever come to wait for;
            // the count of requests below shows that none was sent.
            if (failure.remembered && attempt == 2) break;
            // The stop notification alone is not enough: the manager must also have let go of the
            // download before the next attempt, or that one could join it.
            runUntil([&] { return stops == stopsBefore + 1 && manager->runningDownloads() == 0; });
            EXPECT_EQ(manager->waitingCount(), 0u);
            EXPECT_EQ(manager->runningDownloads(), 0u);
        }
        EXPECT_EQ(recorder->images, 0);
        EXPECT_EQ(gets(failure.path), failure.remembered ? 1u : 2u);
        bool listed = std::ranges::find(manager->failedURLs(), url(failure.path).absoluteString()) !=
                      manager->failedURLs().end();
        EXPECT_EQ(listed, failure.remembered);
    }
}

TEST_F(CiWebImageManagerTest, ARefusedConnectionIsTriedAgainOnceTheServerIsBack) {
    int port;
    {
        // Starting and stopping a server yields a port where nothing listens, and the same port is
        // used again further down.
        TestServer gone;
        gone.start();
        port = gone.port();
        gone.stop();
    }
    Url address = *Url::parse("http://127.0.0.1:" + std::to_string(port) + "/pic/f");
    auto recorder = std::make_shared<ImageRecorder>();
    manager->downloadWithURL(address, recorder);
    runUntil([&] { return stops == 1; });
    // A refused connection says nothing about the picture, so the address must stay open for
    // another try.
    EXPECT_TRUE(manager->failedURLs().empty());
    EXPECT_EQ(manager->waitingCount(), 0u);

    TestServer back;
    servePictures(back);
    // Same port as before, so the address that failed is now answered.
    back.start(port);
    manager->downloadWithURL(address, recorder);
    runUntil([&] { return recorder->images == 1; });
}

// A thumbnail's download ends, and the main loop goes on with other work
// while the picture decodes; the picture comes back at its tile's size.
TEST_F(CiWebImageManagerTest, ALargePictureIsDecodedOffTheMainLoopForTheTileItFills) {
    struct Decoding : CiWebImageDownloaderDelegate {
        bool mainLoopRanMeanwhile = false;
        bool otherWorkRan = false;
        UIImageRef image;
        bool finished = false;
        void imageDownloaderDidFinish(CiWebImageDownloader&) override {
            // Queues a task when the body ends. If it has run by the time the picture is reported,
            // the loop was free in between; decoding inside this step would report the picture
            // first.
            RunLoop::main().post([this] { otherWorkRan = true; });
        }
        void imageDownloaderDidFinishWithImage(CiWebImageDownloader&, const UIImageRef& decoded) override {
            mainLoopRanMeanwhile = otherWorkRan;
            image = decoded;
            finished = true;
        }
    };
    auto delegate = std::make_shared<Decoding>();
    auto downloader = CiWebImageDownloader::downloaderWithURL(url("/large"), delegate);
    // Set before the run loop turns, so the target is known when decoding begins. 800 x 600
    // divided by ten covers the 60 with 80 x 60.
    downloader->widenDecodeTarget({CiImageCache::decodedSideLimit(), 60});
    runUntil([&] { return delegate->finished; });
    EXPECT_TRUE(delegate->mainLoopRanMeanwhile);
    ASSERT_TRUE(delegate->image);
    EXPECT_EQ(delegate->image->CGImage().pixelWidth(), 80);
    EXPECT_EQ(delegate->image->CGImage().pixelHeight(), 60);
    EXPECT_EQ(delegate->image->size().width, 800);
}

// However its report is ordered, the picture of a finished download is
// decoded on a worker: between the body's end and the picture's report, the
// main thread never fills the picture's pixels, a page fault each page.
TEST_F(CiWebImageManagerTest, ADownloadedPictureIsNeverDecodedOnTheMainThread) {
    struct Decoding : CiWebImageDownloaderDelegate {
        long faultsAtBodyEnd = 0;
        long faultsWhileDecoding = -1;
        UIImageRef image;
        // Counts from the end of the body, so page faults caused by receiving it are left out.
        void imageDownloaderDidFinish(CiWebImageDownloader&) override { faultsAtBodyEnd = threadPageFaults(); }
        void imageDownloaderDidFinishWithImage(CiWebImageDownloader&, const UIImageRef& decoded) override {
            faultsWhileDecoding = threadPageFaults() - faultsAtBodyEnd;
            image = decoded;
        }
    };
    auto delegate = std::make_shared<Decoding>();
    auto downloader = CiWebImageDownloader::downloaderWithURL(url("/large"), delegate);
    runUntil([&] { return delegate->image != nullptr; });
    ASSERT_EQ(delegate->image->CGImage().pixelWidth(), 800) << "decoded at full size";
    // The same measure as for a file on disk: half the pages the full-size pixels fill is the most
    // the main thread may touch.
    const long pixelPages = 800 * 600 * 4 / sysconf(_SC_PAGESIZE);
    EXPECT_LT(delegate->faultsWhileDecoding, pixelPages / 2);
}

// Thirty bodies that never end, asked for at once: together they never hold
// more than the budget, each ends as a failure at its share, and a large
// photo within its share loads over the same budget afterwards.
TEST_F(CiWebImageManagerTest, ManyEndlessBodiesStayWithinTheBudgetAndALargePhotoStillLoads) {
    constexpr std::size_t kShare = 2 * 1024 * 1024;
    constexpr int kEndless = 30;
    // The photo must fit in one share, yet be large enough, over 512 KiB, to be a real load on the
    // budget.
    ASSERT_LT(largePicture().size(), kShare);
    ASSERT_GT(largePicture().size(), kShare / 4);
    // Room for four shares of 2 MiB, so of the thirty downloads at most four can hold a full share
    // together. Declared before the manager, which uses it until destroyed.
    CiImageDownloadBudget budget(4 * kShare, kShare);
    const auto bounded = CiWebImageManager::create(cache, budget);
    auto recorder = std::make_shared<ImageRecorder>();
    for (int body = 0; body < kEndless; ++body) bounded->downloadWithURL(url("/endless/" + std::to_string(body)), recorder);
    // Makes sure that a line really forms; without it the peak below would prove little.
    runUntil([&] { return budget.waiting() > 0; });
    runUntil([&] { return stops == kEndless && bounded->runningDownloads() == 0; });
    EXPECT_EQ(recorder->images, 0);
    EXPECT_LE(budget.peakUse(), budget.capacity());
    // Failed downloads must give back all they held, or the photo below would find less room.
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_EQ(starts, kEndless);

    for (const ReductionTarget& target : {ReductionTarget{CiImageCache::decodedSideLimit(), 60}, CiImageCache::screenTarget()}) {
        cache.clearMemory();
        auto photo = std::make_shared<ImageRecorder>();
        // The query makes each target its own cache key, so the second photo is downloaded too and
        // not read from the first one's file. The server picks its route by path alone.
        bounded->downloadWithURL(url("/large?" + std::to_string(target.coverSide)), photo, target);
        runUntil([&] { return photo->images == 1; });
    }
    EXPECT_EQ(budget.inUse(), 0u);
}

// Where each piece of a body landed, and how it ended.
class BufferWatcher : public CiWebImageDownloaderDelegate {
public:
    // The distinct addresses at which the body's bytes stood; a buffer that moved while growing
    // would add a second one.
    std::set<const std::uint8_t*> buffers;
    int pieces = 0;
    bool decoded = false;
    bool ended = false;

    void imageDownloaderDidReceiveDataWithByteLength(CiWebImageDownloader& downloader, std::int64_t) override {
        buffers.insert(downloader.imageData().data());
        ++pieces;
    }
    void imageDownloaderDidFinishWithImage(CiWebImageDownloader&, const UIImageRef& image) override {
        decoded = image != nullptr;
        ended = true;
    }
    // A failure ends the wait as well, so the test stops at the check for a decoded picture and
    // not at the time limit.
    void imageDownloaderDidFailWithError(CiWebImageDownloader&, const ErrorRef&) override { ended = true; }
};

// A body of unknown length is held once as it arrives: a buffer grown by
// copying would hold the old and the new one together, beyond what the
// budget counts.
TEST_F(CiWebImageManagerTest, ABodyOfUnknownLengthArrivesIntoOneBuffer) {
    CiImageDownloadBudget budget(4 * 1024 * 1024, 2 * 1024 * 1024);
    auto watcher = std::make_shared<BufferWatcher>();
    const auto downloader = CiWebImageDownloader::downloaderWithURL(url("/pieces"), watcher, {}, budget);
    runUntil([&] { return watcher->ended; });
    EXPECT_TRUE(watcher->decoded);
    // The picture is sent in some twenty pieces of 64 KiB; several must be seen, or a single
    // address would prove nothing about growth.
    EXPECT_GT(watcher->pieces, 4);
    EXPECT_EQ(watcher->buffers.size(), 1u);
    // The share may come back only after the picture is reported, so this waits for it.
    runUntil([&] { return budget.inUse() == 0; });
}

}  // namespace
