/*
 * Checks the events a scheduled output stream reports to its delegate after opening, after writing
 * and after a failure to open. Events are delivered by the main run loop, so each test acts first,
 * then lets the loop deliver and compares the log.
 */
#include "platform/net/FileOutputStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testsupport;

namespace {

class EventLog : public StreamDelegate {
public:
    void handleEvent(Stream&, StreamEvent event) override { events.push_back(event); }
    std::vector<StreamEvent> events;
};

void deliverPostedEvents() {
    bool drained = false;
    // The marker queues behind the events already posted, so once it has run they have reached the
    // delegate.
    RunLoop::main().post([&] { drained = true; });
    RunLoop::main().runUntil([&] { return drained; }, std::chrono::seconds(5));
}

}  // namespace

TEST(FileOutputStreamTest, ScheduledStreamOffersSpaceAfterOpeningAndEachWrite) {
    TempDirectory directory;
    FileOutputStream output(directory / "copy.bin", false);
    auto log = std::make_shared<EventLog>();
    output.setDelegate(log);
    output.scheduleInRunLoop(RunLoop::main());
    ASSERT_TRUE(output.open());
    deliverPostedEvents();
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(output.write(bytes, sizeof bytes));
    // Both writes come before the loop turns again and share one event: the first delivery brought
    // the opening and one offer of space, the second brings a single further offer.
    ASSERT_TRUE(output.write(bytes, sizeof bytes));
    deliverPostedEvents();
    EXPECT_EQ(log->events, (std::vector<StreamEvent>{StreamEventOpenCompleted, StreamEventHasSpaceAvailable,
                                                     StreamEventHasSpaceAvailable}));
}

TEST(FileOutputStreamTest, FailureToOpenIsAnErrorEvent) {
    TempDirectory directory;
    // The parent folders do not exist, so opening fails. That shows three ways: the false result
    // and the stream's error at once, and the event when the loop runs.
    FileOutputStream output(directory / "no/such/folder/copy.bin", true);
    auto log = std::make_shared<EventLog>();
    output.setDelegate(log);
    output.scheduleInRunLoop(RunLoop::main());
    EXPECT_FALSE(output.open());
    ASSERT_TRUE(output.streamError());
    deliverPostedEvents();
    EXPECT_EQ(log->events, std::vector<StreamEvent>{StreamEventErrorOccurred});
}
