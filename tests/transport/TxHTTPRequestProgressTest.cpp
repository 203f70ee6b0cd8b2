// Progress of downloads and uploads against nginx and the loopback peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "support/system/NginxServer.h"
#include "support/transport/RequestReportRecorder.h"
#include "support/system/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

std::string patternedContent(std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 5) & 0xFF);
    return content;
}

// Byte counts and sizes as a progress delegate hears them (main thread).
class ProgressRecorder : public TxProgressDelegate {
public:
    void setProgress(float value) override { indicator.push_back(value); }
    void requestDidReceiveBytes(TxHTTPRequest&, std::int64_t amount) override { received += amount; }
    void requestDidSendBytes(TxHTTPRequest&, std::int64_t amount) override { sent += amount; }
    void requestIncrementDownloadSizeBy(TxHTTPRequest&, std::int64_t amount) override { downloadSize += amount; }
    void requestIncrementUploadSizeBy(TxHTTPRequest&, std::int64_t amount) override { uploadSize += amount; }

    std::vector<float> indicator;
    std::int64_t received = 0;
    std::int64_t sent = 0;
    std::int64_t downloadSize = 0;
    std::int64_t uploadSize = 0;
};

// The system's fractions, which come on the network thread.
class FractionRecorder : public RequestReportRecorder {
public:
    explicit FractionRecorder(bool answersProgress = true) : answersProgress_(answersProgress) {}

    bool respondsToSelector(const std::string& selector) const override {
        if (selector == kDownProgress || selector == kUpProgress) return answersProgress_;
        return RequestReportRecorder::respondsToSelector(selector);
    }
    void requestDownProgress(TxHTTPRequest&, float fraction) override { note(down, fraction); }
    void requestUpProgress(TxHTTPRequest&, float fraction) override { note(up, fraction); }

    std::vector<float> downFractions() {
        std::lock_guard lock(mutex_);
        return down;
    }
    std::vector<float> upFractions() {
        std::lock_guard lock(mutex_);
        return up;
    }
    std::atomic<bool> fractionOnMainThread{false};

private:
    bool answersProgress_;
    std::mutex mutex_;
    std::vector<float> down;
    std::vector<float> up;

    void note(std::vector<float>& list, float fraction) {
        if (RunLoop::isMainThread()) fractionOnMainThread = true;
        std::lock_guard lock(mutex_);
        list.push_back(fraction);
    }
};

// A coordinating queue hears the same byte counts as the progress delegates.
class QueueRecorder : public TxHTTPRequestDelegate, public ProgressRecorder {
public:
    TxProgressDelegate* progressDelegate() override { return this; }
};

struct Observed {
    std::shared_ptr<FractionRecorder> fractions;
    std::shared_ptr<ProgressRecorder> counts;
    std::shared_ptr<QueueRecorder> queue;
};

// Runs `request` with a fraction-recording delegate and a byte-counting
// progress delegate on the side that the request reports.
Observed observe(TxHTTPRequest& request, bool answersProgress = true) {
    Observed observed{std::make_shared<FractionRecorder>(answersProgress), std::make_shared<ProgressRecorder>(),
                      std::make_shared<QueueRecorder>()};
    request.setDelegate(observed.fractions);
    request.setQueue(observed.queue);
    request.setIsShowProgress(true);
    request.setDownloadProgressDelegate(observed.counts);
    request.setUploadProgressDelegate(observed.counts);
    request.startAsynchronous();
    EXPECT_TRUE(observed.fractions->waitForEnd());
    return observed;
}

void expectFractionsGrowToOne(const std::vector<float>& fractions) {
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
}

}  // namespace

TEST(TxHTTPRequestProgressTest, DownloadCountsAddUpToTheBodySizeFromNginx) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    constexpr std::size_t kSize = 3'000'000;
    nginx.writeFile("data.bin", patternedContent(kSize));
    TempDirectory folder;
    auto request = requestFor(nginx.url("/data.bin"));
    request->setDownloadDestinationPath(folder / "data.bin");
    Observed observed = observe(*request);

    EXPECT_EQ(observed.fractions->finished, 1);
    EXPECT_EQ(observed.counts->received, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(observed.counts->downloadSize, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(observed.queue->received, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(observed.queue->downloadSize, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(observed.counts->sent, 0);
    expectFractionsGrowToOne(observed.fractions->downFractions());
    EXPECT_TRUE(observed.fractions->upFractions().empty());
    EXPECT_FALSE(observed.fractions->fractionOnMainThread);
    EXPECT_FALSE(observed.fractions->offMainThread) << "the other reports stay on the main thread";
}

TEST(TxHTTPRequestProgressTest, UploadCountsAddUpToTheBodySizeLessThePlatformsBuffer) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    constexpr std::size_t kSize = 2'000'000;
    const std::string body = patternedContent(kSize);
    auto request = requestFor(nginx.url("/echo"));
    request->appendPostData(Bytes(body.begin(), body.end()));
    request->setIsUpLoad(true);
    Observed observed = observe(*request);

    ASSERT_EQ(observed.fractions->finished, 1);
    EXPECT_EQ(request->totalBytesSent(), kSize);
    EXPECT_EQ(observed.counts->sent, observed.counts->uploadSize);
    EXPECT_EQ(observed.queue->sent, observed.counts->sent);
    EXPECT_EQ(observed.counts->uploadSize, static_cast<std::int64_t>(kSize - request->uploadBufferSize()));
    EXPECT_EQ(observed.counts->received, 0) << "an upload reports no download progress";
    ASSERT_FALSE(observed.counts->indicator.empty());
    EXPECT_EQ(observed.counts->indicator.front(), 0.0f);
    expectFractionsGrowToOne(observed.fractions->upFractions());
    EXPECT_TRUE(observed.fractions->downFractions().empty());
}

TEST(TxHTTPRequestProgressTest, AResumedDownloadCountsThePartialFileUnlessTheServerSendsItAll) {
    const std::string content = patternedContent(1000);
    for (bool honoursRange : {true, false}) {
        ScriptedHttpPeer peer([&](const RecordedRequest& request) {
            return honoursRange ? ScriptedReply::forRange(request.header("Range"), content)
                                : ScriptedReply::withLength(200, content);
        });
        TempDirectory folder;
        const std::string destination = folder / "file.bin";
        std::ofstream(destination + "_temp", std::ios::binary) << content.substr(0, 400);
        auto request = requestFor(peer.baseUrl() + "/file.bin");
        request->setDownloadDestinationPath(destination);
        request->setTemporaryFileDownloadPath(destination + "_temp");
        request->setAllowResumeForFileDownloads(true);
        Observed observed = observe(*request);

        ASSERT_EQ(observed.fractions->finished, 1) << honoursRange;
        EXPECT_EQ(observed.counts->downloadSize, 1000) << honoursRange;
        EXPECT_EQ(observed.counts->received, 1000) << honoursRange;
        auto fractions = observed.fractions->downFractions();
        expectFractionsGrowToOne(fractions);
        if (honoursRange) {
            EXPECT_GE(fractions.front(), 0.4f) << "the partial file counts as done";
        }
    }
}

TEST(TxHTTPRequestProgressTest, AReplyWithoutLengthReportsOneStepAtTheEnd) {
    struct Case {
        std::vector<std::string> chunks;
        bool answersProgress;
        std::vector<float> fractions;
    } cases[] = {
        {{"abc", "def"}, true, {1.0f}},
        {{}, true, {}},  // nothing read: no fraction of nothing
        {{"abc"}, false, {}},
    };
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply::chunked(200, c.chunks); });
        auto request = requestFor(peer.baseUrl() + "/");
        Observed observed = observe(*request, c.answersProgress);

        EXPECT_EQ(observed.fractions->finished, 1);
        EXPECT_FALSE(request->showAccurateProgress());
        EXPECT_EQ(observed.fractions->downFractions(), c.fractions) << c.chunks.size();
        EXPECT_EQ(observed.counts->downloadSize, 1);
        EXPECT_EQ(observed.counts->received, 1);
    }
}
