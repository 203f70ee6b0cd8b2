/*
 * Tests the ZLLog front end: how messages pass from callers through the logging queue to every
 * logger, and what happens with masks, formatters, missing loggers and termination.
 * RecordingLogger stands at the far end and keeps what it was given, together with the label of
 * the queue it ran on. Synchronous messages can be checked as soon as the call returns, whereas
 * asynchronous ones need flushLog first. The loggers registered with ZLLog are shared by all
 * tests, so the fixture removes them after each one.
 */
#include "formats/log/ZLLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "formats/log/ZLAbstractLogger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ApplicationNotifications.h"

using namespace velora::formats::log;
using namespace velora::platform;

namespace {

struct Received {
    std::string text;
    int level;
    int flag;
    std::string queue;
};

// Runs on its logger queue while the test thread reads, so every access to the stored data takes
// the mutex. The readers return copies, which stay valid while further messages arrive.
class RecordingLogger : public ZLAbstractLogger {
public:
    explicit RecordingLogger(std::string name) : ZLAbstractLogger(std::move(name)) {}

    void logMessage(const ZLLogMessage& message) override {
        ZLLogText text = textFor(message);
        // The formatter answered null, which means this logger skips the message.
        if (!text) return;
        std::lock_guard lock(mutex_);
        received_.push_back({*text, message.logLevel, message.logFlag, DispatchQueue::currentLabel()});
    }
    void flush() override {
        std::lock_guard lock(mutex_);
        ++flushes_;
    }

    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> texts;
        // Goes through received(), which takes the lock; holding it here as well would lock a
        // non-recursive mutex twice.
        for (const Received& r : received()) texts.push_back(r.text);
        return texts;
    }
    int flushes() {
        std::lock_guard lock(mutex_);
        return flushes_;
    }

private:
    std::mutex mutex_;
    std::vector<Received> received_;
    int flushes_ = 0;
};

// Gives the same answer for every message; built with null, it makes its logger drop them all.
class FixedFormatter : public ZLLogFormatter {
public:
    explicit FixedFormatter(ZLLogText text) : text_(std::move(text)) {}
    ZLLogText formatLogMessage(const ZLLogMessage&) override { return text_; }

private:
    ZLLogText text_;
};

// Synchronous unless asked otherwise. The text is an argument to %@ and never the format itself.
void logText(const std::string& text, bool asynchronous = false) {
    ZLLog::log(asynchronous, 0, ZLLogFlagInfo, 0, __FILE__, __func__, __LINE__, "%@", text);
}

class ZLLogTest : public testing::Test {
protected:
    std::shared_ptr<RecordingLogger> first = std::make_shared<RecordingLogger>("test.first");
    std::shared_ptr<RecordingLogger> second = std::make_shared<RecordingLogger>("test.second");

    void TearDown() override {
        ZLLog::removeAllLoggers();
        ZLLog::flushLog();
    }
};

TEST_F(ZLLogTest, SynchronousMessageReachesEveryLoggerOnItsOwnQueueBeforeReturning) {
    ZLLog::addLogger(first);
    ZLLog::addLogger(second);
    ZLLog::log(false, 15, ZLLogFlagWarning, 0, "a/b/Catalog.src", "fetch", 12, "%@ %i", "abc", 7);

    // No flush comes before this, so the message must have reached both loggers by the time log
    // returned.
    ASSERT_EQ(first->received().size(), 1u);
    ASSERT_EQ(second->received().size(), 1u);
    Received got = first->received()[0];
    EXPECT_EQ(got.text, "abc 7");
    EXPECT_EQ(got.level, 15);
    EXPECT_EQ(got.flag, ZLLogFlagWarning);
    // The label was read inside logMessage, so it shows where the logger really ran.
    EXPECT_EQ(got.queue, "test.first");
    EXPECT_EQ(second->received()[0].queue, "test.second");
}

TEST_F(ZLLogTest, EveryLoggerSeesMessagesInTheSameOrder) {
    ZLLog::addLogger(first);
    ZLLog::addLogger(second);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Even numbers are logged asynchronously and odd ones synchronously, so both ways
            // compete for the same order.
            for (int i = 0; i < 50; ++i) logText(std::to_string(t) + "." + std::to_string(i), i % 2 == 0);
        });
    }
    for (auto& thread : threads) thread.join();
    // The threads are done, but their asynchronous messages may still be waiting. Afterwards all 4
    // x 50 = 200 must be there. How the threads interleave is left open; only the agreement of the
    // two loggers counts.
    ZLLog::flushLog();

    auto texts = first->texts();
    EXPECT_EQ(texts.size(), 200u);
    EXPECT_EQ(texts, second->texts());
}

TEST_F(ZLLogTest, RemovingAllThenAddingTheSameLoggerLeavesOneNode) {
    for (int round = 0; round < 2; ++round) {
        ZLLog::removeAllLoggers();
        ZLLog::addLogger(first);
    }
    // A logger registered twice would record this message twice.
    logText("once");
    EXPECT_EQ(first->texts(), std::vector<std::string>{"once"});
}

TEST_F(ZLLogTest, RemovedLoggerGetsNothingMoreAndUnknownOrNullLoggersChangeNothing) {
    ZLLog::addLogger(first);
    ZLLog::addLogger(second);
    // Neither adding null nor removing a logger that was never added may disturb the two that are
    // there.
    ZLLog::addLogger(nullptr);
    ZLLog::removeLogger(std::make_shared<RecordingLogger>("test.stranger"));
    ZLLog::removeLogger(first);
    logText("after");
    EXPECT_TRUE(first->texts().empty());
    EXPECT_EQ(second->texts(), std::vector<std::string>{"after"});
}

TEST_F(ZLLogTest, MessagesWithoutLoggersGiveTheirPlaceInTheBoundBack) {
    // Logs kQueueBound + 1 messages, so if places were not given back, the last one at the latest
    // would find none free. Both synchronous and asynchronous calls take part.
    for (long i = 0; i <= ZLLog::kQueueBound; ++i) logText("dropped", i % 2 == 0);
    ZLLog::addLogger(first);
    logText("kept");
    EXPECT_EQ(first->texts(), std::vector<std::string>{"kept"});
}

TEST_F(ZLLogTest, NullFormatIsIgnored) {
    ZLLog::addLogger(first);
    ZLLog::log(false, 1, ZLLogFlagError, 0, __FILE__, __func__, __LINE__, nullptr);
    ZLLog::flushLog();
    EXPECT_TRUE(first->texts().empty());
}

TEST_F(ZLLogTest, MaskDecidesWhichStatementsLog) {
    struct Case {
        int mask;
        std::vector<std::string> expected;
    };
    // The mask is a sum of flag bits: 5 is 4 + 1 and lets info and error through, while 15 holds
    // all four.
    for (const Case& c : std::vector<Case>{{0, {}},
                                           {4, {"info"}},
                                           {5, {"error", "info"}},
                                           {15, {"error", "warning", "info", "verbose"}},
                                           {8, {"verbose"}}}) {
        ZLLog::removeAllLoggers();
        // A new logger for each mask, so that texts from the round before do not count.
        auto logger = std::make_shared<RecordingLogger>("test.mask");
        ZLLog::addLogger(logger);
        ZLLOG_IF(c.mask, ZLLogFlagError, "error");
        ZLLOG_IF(c.mask, ZLLogFlagWarning, "warning");
        ZLLOG_IF(c.mask, ZLLogFlagInfo, "info");
        ZLLOG_IF(c.mask, ZLLogFlagVerbose, "verbose");
        ZLLog::flushLog();
        EXPECT_EQ(logger->texts(), c.expected) << "mask " << c.mask;
        // The level handed on is the whole mask of the call and not the flag of the single
        // statement.
        for (const Received& r : logger->received()) EXPECT_EQ(r.level, c.mask);
    }
}

TEST_F(ZLLogTest, NullFromAFormatterSkipsOnlyThatLogger) {
    first->setLogFormatter(std::make_shared<FixedFormatter>(nullptr));
    ZLLog::addLogger(first);
    ZLLog::addLogger(second);
    logText("abc");
    EXPECT_TRUE(first->texts().empty());
    EXPECT_EQ(second->texts(), std::vector<std::string>{"abc"});
}

TEST_F(ZLLogTest, FormatterReadRightAfterASetFromAnotherThreadIsTheNewOne) {
    auto formatter = std::make_shared<FixedFormatter>(std::make_shared<const std::string>("fixed"));
    std::thread([&] { first->setLogFormatter(formatter); }).join();
    // No flush lies between the set and this read, so the getter itself must give the value set on
    // the other thread.
    EXPECT_EQ(first->logFormatter(), formatter);
}

TEST_F(ZLLogTest, LogCallOnTheLoggingQueueIsDeliveredWithoutWaitingForItself) {
    ZLLog::addLogger(first);
    ZLLog::loggingQueue()->sync([] {
        // Already on the logging queue, a synchronous call that waited for that queue would wait
        // for the very block it is called from and never return. The same holds for the flush
        // after it.
        logText("from the logging queue");
        ZLLog::flushLog();
    });
    // The message may be delivered only after the block above has ended, so the test waits here
    // from outside the queue.
    ZLLog::flushLog();
    EXPECT_EQ(first->texts(), std::vector<std::string>{"from the logging queue"});
}

TEST_F(ZLLogTest, TerminationFlushesEveryLogger) {
    ZLLog::addLogger(first);
    ZLLog::flushLog();
    // Taken after a flush, so nothing still pending can add to the count. The notification must
    // then add exactly one, and before post returns.
    int before = first->flushes();
    NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification);
    EXPECT_EQ(first->flushes(), before + 1);
}

TEST(ZLLogRegistryTest, NoClassKeepsALevelOfItsOwn) {
    EXPECT_TRUE(ZLLog::registeredClassNames().empty());
    // The call must have no effect: with no class registered, the level reads as -1 afterwards.
    ZLLog::setLogLevelForClassWithName(4, "ZLLog");
    EXPECT_EQ(ZLLog::logLevelForClassWithName("ZLLog"), -1);
}

TEST(ZLLogMessageTest, FileNameDropsFolderAndExtension) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // Only the last extension is cut, so Catalog.tar.gz keeps its .tar. A dot in a folder name, as
    // in v1.2, does not count as the start of one.
    for (const Case& c : std::vector<Case>{{"/src/business/Catalog.src", "Catalog"},
                                           {"Catalog", "Catalog"},
                                           {"/src/v1.2/Catalog", "Catalog"},
                                           {"/src/Catalog.tar.gz", "Catalog.tar"}}) {
        ZLLogMessage message("m", 0, 1, 0, c.file, "f", 1);
        EXPECT_EQ(message.fileName(), c.expected) << c.file;
    }
    // Without a file or a function the names are absent rather than empty.
    ZLLogMessage bare("m", 0, 1, 0, nullptr, nullptr, 1);
    EXPECT_FALSE(bare.fileName());
    EXPECT_FALSE(bare.methodName());
}

TEST(ZLLogMessageTest, StampsTheCallersQueueAndThread) {
    auto queue = DispatchQueue::makeSerial("test.caller");
    std::optional<std::string> label;
    // The label is stamped when the message is made, so it must be made inside the block. sync
    // returns after the block has run, and label can be read right away.
    queue->sync([&] { label = ZLLogMessage("m", 0, 1, 0, "f", "g", 1).queueLabel; });
    EXPECT_EQ(label, "test.caller");
    ZLLogMessage here("m", 0, 1, 0, "f", "g", 1);
    // This message is made on the test's own thread, outside any dispatch queue, so it has no
    // label.
    EXPECT_FALSE(here.queueLabel);
    EXPECT_EQ(here.threadID(), format("%x", static_cast<unsigned>(gettid())));
}

}  // namespace
