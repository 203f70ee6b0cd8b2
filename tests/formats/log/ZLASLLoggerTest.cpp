/*
 * Routes ZLLog messages through the shared ZLASLLogger into a sink that stands in for the system
 * log. The sink appends to entries under the mutex, and the tests compare facility, level and text
 * from there.
 */
#include "formats/log/ZLASLLogger.h"

#include <gtest/gtest.h>

#include <mutex>

#include "formats/log/ZLLog.h"

using namespace velora::formats::log;

namespace {

struct Entry {
    std::string facility;
    int level;
    std::string text;
    bool operator==(const Entry&) const = default;
};

class ZLASLLoggerTest : public testing::Test {
protected:
    std::mutex mutex;
    std::vector<Entry> entries;

    void SetUp() override {
        SystemLog::setSink([this](const std::string& facility, int level, const std::string& text) {
            std::lock_guard lock(mutex);
            entries.push_back({facility, level, text});
        });
    }
    // The sink captures this fixture, so loggers are removed and pending work is flushed before
    // the sink goes.
    void TearDown() override {
        ZLLog::removeAllLoggers();
        ZLLog::flushLog();
        SystemLog::setSink(nullptr);
    }
};

TEST_F(ZLASLLoggerTest, LevelComesFromTheMessagesLevelNotItsFlag) {
    struct Case {
        int logLevel;
        int systemLevel;
    };
    // Levels 1 to 4 move up by one; 15 and 0 fall outside that range and get 5.
    for (const Case& c : std::vector<Case>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {15, 5}, {0, 5}}) {
        EXPECT_EQ(ZLASLLogger::systemLogLevel(c.logLevel), c.systemLevel) << c.logLevel;
    }
}

TEST_F(ZLASLLoggerTest, LoggedMessagesReachTheSystemLog) {
    ZLLog::addLogger(ZLASLLogger::sharedInstance());
    ZLLOG_IF(1, ZLLogFlagError, "failed %i", 3);
    ZLLOG_IF(15, ZLLogFlagInfo, "fine");
    // The sink may run on another thread, so entries is read under its lock.
    std::lock_guard lock(mutex);
    EXPECT_EQ(entries, (std::vector<Entry>{{"com.apple.console", 2, "failed 3"}, {"com.apple.console", 5, "fine"}}));
}

TEST_F(ZLASLLoggerTest, OneSharedInstanceNamedForItsQueue) {
    EXPECT_EQ(ZLASLLogger::sharedInstance(), ZLASLLogger::sharedInstance());
    EXPECT_EQ(ZLASLLogger::sharedInstance()->loggerQueue()->label(), "zlog.aslLogger");
}

}  // namespace
