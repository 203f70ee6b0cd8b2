#include "Classes/StationTitles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

namespace velora::app {
namespace {

class StationTitlesTest : public ::testing::Test {
protected:
    void SetUp() override { clock = ManualClock::install(); }
    void TearDown() override { Clock::install(nullptr); }

    bool printedUntil(const std::string& expected) {
        return RunLoop::main().runUntil([&] { return out.str() == expected; }, seconds(10));
    }

    std::shared_ptr<ManualClock> clock;
    std::ostringstream out;
    std::shared_ptr<StationTitles> titles = std::make_shared<StationTitles>(out);
};

// Offered on the main thread a title shows at once; a repeat never shows,
// and titles within a quarter of a second give way to the latest.
TEST_F(StationTitlesTest, ATitleShowsWhenItChangesAtMostFourASecond) {
    titles->offer("a");
    titles->offer("a");
    EXPECT_EQ(out.str(), "title a\n");

    titles->offer("b");
    titles->offer("c");
    clock->advanceSeconds(0.2);
    titles->offer("d");
    EXPECT_EQ(out.str(), "title a\n");
    clock->advanceSeconds(0.05);
    EXPECT_TRUE(printedUntil("title a\ntitle d\n")) << out.str();

    titles->offer("e");
    titles->flush();
    EXPECT_EQ(out.str(), "title a\ntitle d\ntitle e\n");
}

// A station with a new title in every block: the streaming thread's titles
// wait for the main thread as one show, of the latest.
TEST_F(StationTitlesTest, AFloodFromTheStreamingThreadShowsOnlyItsLatestTitle) {
    std::thread streaming([this] {
        for (int i = 0; i < 10'000; ++i) titles->offer("t" + std::to_string(i));
    });
    streaming.join();
    EXPECT_TRUE(printedUntil("title t9999\n")) << out.str().substr(0, 200);
}

}  // namespace
}  // namespace velora::app
