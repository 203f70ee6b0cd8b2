/*
 * Checks how reads and lends through TxInputStream are limited and counted against the bandwidth
 * figures that TxHTTPRequest keeps as static state. A scripted stream stands beneath it, so a test
 * sees both the length passed down and the count handed back. Time comes from a manual clock, and
 * countedBy() turns the bytes counted in one period into an average that can be compared.
 */
#include "transport/TxInputStream.h"

#include <gtest/gtest.h>

#include "support/transport/FreshBandwidthPeriod.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// A wrapped stream that answers each read with a scripted count and
// remembers the lengths it was asked for.
class ScriptedInputStream : public InputStream {
public:
    explicit ScriptedInputStream(std::vector<long> answers) : answers_(std::move(answers)) {}
    // Leaves the buffer untouched, since only counts matter to these tests. An exhausted script
    // answers 0, like the end of a stream.
    long read(std::uint8_t*, std::size_t size) override {
        asked.push_back(size);
        long answer = answers_.empty() ? 0 : answers_.front();
        if (!answers_.empty()) answers_.erase(answers_.begin());
        return answer;
    }
    ErrorRef streamError() const override { return Error::make("Test", 7, "unreadable"); }
    std::vector<std::size_t> asked;

private:
    std::vector<long> answers_;
};

class TxInputStreamTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    std::uint8_t buffer[4096];

    void TearDown() override {
        // The limit and the installed clock are static, so without this they would carry over into
        // the next test.
        TxHTTPRequest::setMaxBandwidthPerSecond(0);
        Clock::install(nullptr);
    }

    // Bytes counted by `reads`, read back as the average of a period of its own.
    std::uint32_t countedBy(const std::function<void()>& reads) {
        startFreshBandwidthPeriod(*clock);
        reads();
        // Moves past the one-second period so that the measurement closes it and the average
        // includes these reads.
        clock->advanceSeconds(1.1);
        TxHTTPRequest::measureBandwidthUsage();
        return TxHTTPRequest::averageBandwidthUsedPerSecond();
    }
};

}  // namespace

TEST_F(TxInputStreamTest, UnthrottledReadsAskForTheCallersLengthAndCountOnlyBytesRead) {
    // Only the 1000 may be counted: neither the failure (-1) nor the end (0) changes the figure.
    auto wrapped = std::make_shared<ScriptedInputStream>(std::vector<long>{1000, -1, 0});
    TxInputStream stream(wrapped, {});
    std::uint32_t counted = countedBy([&] {
        EXPECT_EQ(stream.read(buffer, 1000), 1000);
        EXPECT_EQ(stream.read(buffer, 1000), -1);
        EXPECT_EQ(stream.read(buffer, 1000), 0);
    });
    EXPECT_EQ(counted, 1000u);
    EXPECT_EQ(wrapped->asked, (std::vector<std::size_t>{1000, 1000, 1000}));
    EXPECT_EQ(stream.streamError()->code(), 7) << "the wrapped stream answers";
}

TEST_F(TxInputStreamTest, ThrottledReadsAreCutToTheBudgetAndToOneByteWhenNothingIsLeft) {
    // With 1000 bytes a second, the first read gets a quarter, 250. The second wants 100 and keeps
    // it. Adding 650 brings usage to 250 + 100 + 650 = 1000, so the last read asks for a single
    // byte.
    auto wrapped = std::make_shared<ScriptedInputStream>(std::vector<long>{250, 100, 1});
    TxInputStream stream(wrapped, {});
    countedBy([&] {
        TxHTTPRequest::setMaxBandwidthPerSecond(1000);
        stream.read(buffer, 4096);
        stream.read(buffer, 100);
        TxHTTPRequest::incrementBandwidthUsedInLastSecond(650);
        stream.read(buffer, 4096);
    });
    EXPECT_EQ(wrapped->asked, (std::vector<std::size_t>{250, 100, 1}));
}

TEST_F(TxInputStreamTest, FileAndDataStreamsReadTheirBytes) {
    auto stream = TxInputStream::inputStreamWithData(std::make_shared<const Bytes>(Bytes{'a', 'b', 'c'}), {});
    stream->open();
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, buffer + 3), "abc");
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 0);

    auto missing = TxInputStream::inputStreamWithFileAtPath("/nonexistent/body", {});
    missing->open();
    // The missing file shows up as a negative count from the read.
    EXPECT_LT(missing->read(buffer, sizeof buffer), 0);
}

TEST_F(TxInputStreamTest, LentBytesAreCutToTheBudgetAndCounted) {
    // Larger than the 250-byte share, so the budget and not the body's end sets the lent size.
    Bytes body(3000, 'b');
    auto stream = TxInputStream::inputStreamWithData(std::make_shared<const Bytes>(body), {});
    ASSERT_TRUE(stream->lendsBytes());
    EXPECT_FALSE(TxInputStream::inputStreamWithFileAtPath("/nonexistent/body", {})->lendsBytes());
    std::size_t lent = 0;
    std::uint32_t counted = countedBy([&] {
        TxHTTPRequest::setMaxBandwidthPerSecond(1000);
        lent = stream->lend(4096).size();
    });
    EXPECT_EQ(lent, 250u) << "a quarter of the second's budget, as a read gets";
    EXPECT_EQ(counted, 250u);
}
