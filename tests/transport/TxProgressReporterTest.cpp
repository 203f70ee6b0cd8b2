// The reporter's arithmetic, with reports delivered at once.
#include "transport/TxProgressReporter.h"

#include <gtest/gtest.h>

#include "transport/TxHTTPRequest.h"
#include "transport/TxRequestBody.h"
#include "transport/TxRequestReports.h"

using namespace velora::transport;

namespace {

// Serves as both the download and the upload indicator, so separate lists keep the directions
// apart. Amounts are signed because progress can also be taken back.
struct RecordingIndicator : TxProgressDelegate {
    std::vector<std::int64_t> received;
    std::vector<std::int64_t> sent;
    std::vector<std::int64_t> uploadSizes;
    std::vector<float> fractions;
    void requestDidReceiveBytes(TxHTTPRequest&, std::int64_t amount) override { received.push_back(amount); }
    void requestDidSendBytes(TxHTTPRequest&, std::int64_t amount) override { sent.push_back(amount); }
    void requestIncrementUploadSizeBy(TxHTTPRequest&, std::int64_t amount) override { uploadSizes.push_back(amount); }
    void setProgress(float fraction) override { fractions.push_back(fraction); }
};

class TxProgressReporterTest : public ::testing::Test {
protected:
    TxHTTPRequestRef request = TxHTTPRequest::requestWithURL(Url::parse("http://127.0.0.1/file"));
    std::shared_ptr<RecordingIndicator> indicator = std::make_shared<RecordingIndicator>();
    TxRequestReports reports{*request};
    TxRequestBody body;
    // Built from the three members above, so it must stay declared after them: members are
    // initialised in declaration order. The last argument runs its work immediately, which lets a
    // test check the indicator right after update() without a run loop.
    TxProgressReporter reporter{*request, reports, body, [](TxProgressReporter::Block work) { work(); }};

    void SetUp() override {
        reporter.setDownloadProgressDelegate(indicator);
        reporter.setUploadProgressDelegate(indicator);
    }
    static TxProgressReporter::Counts download(std::uint64_t length, std::uint64_t read, bool complete = false) {
        TxProgressReporter::Counts counts;
        // Set by default because a reply without headers reports no progress.
        counts.headersRead = true;
        counts.contentLength = length;
        counts.bytesRead = read;
        counts.complete = complete;
        return counts;
    }
};

}  // namespace

TEST_F(TxProgressReporterTest, ADownloadReportsWhatArrivedSinceTheLastReport) {
    // The steps are 0, 40, 0 and 60, and only those above zero are reported.
    for (std::uint64_t read : {0, 40, 40, 100}) reporter.update(download(100, read));
    EXPECT_EQ(indicator->received, (std::vector<std::int64_t>{40, 60}));

    auto redirecting = download(100, 100);
    redirecting.redirecting = true;
    reporter.update(redirecting);
    auto noHeaders = download(100, 100);
    noHeaders.headersRead = false;
    reporter.update(noHeaders);
    EXPECT_EQ(indicator->received.size(), 2u) << "a redirect's body and a reply without headers are no progress";
}

TEST_F(TxProgressReporterTest, AResumedDownloadCountsThePartialFileInItsTotal) {
    std::vector<float> fractions;
    auto counts = download(60, 30);
    // The partial file counts on both sides: 40 + 30 = 70 bytes received out of 40 + 60 = 100. The
    // first report includes the bytes already on disk.
    counts.partialDownloadSize = 40;
    reporter.setBytesReceivedBlock([&](std::int64_t amount, std::uint64_t total) {
        fractions.push_back(static_cast<float>(amount) / static_cast<float>(total));
    });
    reporter.update(counts);
    EXPECT_EQ(indicator->received, std::vector<std::int64_t>{70});
    EXPECT_EQ(fractions, std::vector<float>{0.7f});
}

TEST_F(TxProgressReporterTest, WithoutAnAccurateCountADownloadIsOneStepWhenComplete) {
    reporter.setShowAccurateProgress(false);
    reporter.update(download(0, 500));
    EXPECT_TRUE(indicator->received.empty());
    // Completion is reported as a single unit whatever the byte count, and repeating the complete
    // update adds no second one.
    reporter.update(download(0, 900, true));
    reporter.update(download(0, 900, true));
    EXPECT_EQ(indicator->received, std::vector<std::int64_t>{1});
    EXPECT_TRUE(reporter.updatedProgress());
}

TEST_F(TxProgressReporterTest, AnUploadLeavesOutWhatThePlatformBufferedAtOnce) {
    reporter.setIsUpLoad(true);
    TxProgressReporter::Counts counts;
    counts.postLength = 1000;
    // The first 300 bytes are taken as buffered, not sent: the upload's size shrinks by 300 and no
    // progress is reported. The next report is 1000 - 300 = 700, which exactly fills the reduced
    // size.
    counts.bytesSent = 300;
    reporter.update(counts);
    EXPECT_EQ(reporter.uploadBufferSize(), 300u);
    EXPECT_EQ(indicator->uploadSizes, std::vector<std::int64_t>{-300});
    EXPECT_TRUE(indicator->sent.empty());
    // The caller keeps the previous count; the reporter works out the difference from the two
    // figures in Counts.
    counts.lastBytesSent = 300;
    counts.bytesSent = 1000;
    reporter.update(counts);
    EXPECT_EQ(indicator->sent, std::vector<std::int64_t>{700});

    // Taking the upload back yields a negative amount for the full 1000 bytes, including the 300
    // that were left out as buffered.
    reporter.removeUploadProgressSoFar(counts);
    EXPECT_EQ(indicator->sent.back(), -1000);
}
