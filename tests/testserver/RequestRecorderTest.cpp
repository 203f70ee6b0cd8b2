/*
 * Checks that a recorder keeps a bounded window of the latest requests with shortened bodies,
 * while its count covers what was dropped too.
 */
#include "testserver/RequestRecorder.h"

#include <gtest/gtest.h>

using namespace velora::testserver;

namespace {

// Writes the number over the start of the filler, so bodies of different requests differ.
RecordedRequest upload(std::size_t number, std::size_t bodySize) {
    std::string body(bodySize, 'x');
    body.replace(0, std::to_string(number).size(), std::to_string(number));
    return {"POST", "/upload", "n=" + std::to_string(number), {{"Range", "bytes=0-9"}}, body, 4000};
}

}  // namespace

TEST(RequestRecorderTest, KeepsHeadersAndTheHeadOfEachBodyOfTheLatestRequests) {
    RequestRecorder recorder;
    constexpr std::size_t kSent = RequestRecorder::kMostRequests + 100;
    for (std::size_t i = 0; i < kSent; ++i) recorder.record(upload(i, i % 2 ? 10 : 3 * RequestRecorder::kKeptBodyBytes));

    EXPECT_EQ(recorder.count(), kSent);
    const auto kept = recorder.requests();
    ASSERT_EQ(kept.size(), RequestRecorder::kMostRequests);
    // Numbers 0 to 99 have fallen out, so 100 is the oldest left.
    EXPECT_EQ(kept.front().query, "n=100");
    EXPECT_EQ(kept.back().query, "n=" + std::to_string(kSent - 1));
    // Request 100 is even, so it was sent with three times the kept size and cut to the head.
    EXPECT_EQ(kept.front().body, upload(100, RequestRecorder::kKeptBodyBytes).body);
    EXPECT_EQ(kept.front().header("range"), "bytes=0-9");
    EXPECT_EQ(kept.front().remotePort, 4000);
    EXPECT_EQ(kept[1].body, upload(101, 10).body);

    recorder.clear();
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_TRUE(recorder.requests().empty());
}
