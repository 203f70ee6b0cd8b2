/*
 * Checks which connection record a request is given, when idle records expire and how a reply's
 * headers decide on reuse. A record is handed out by choose, freed for some seconds by release,
 * and then either taken again or removed by expiry. The pool is a single shared object, so the
 * fixture empties it before each test.
 */
#include "transport/TxConnectionPool.h"

#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"

using namespace velora::platform;
using namespace velora::transport;

namespace {

Url url(const char* text) { return *Url::parse(text); }

class TxConnectionPoolTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    TxConnectionPool& pool = TxConnectionPool::shared();

    void SetUp() override {
        // Records left by an earlier test could otherwise be handed out here or upset the counts.
        for (const auto& record : pool.records()) pool.abandon(record);
    }
    void TearDown() override { Clock::install(nullptr); }

    // A record in use by a new request, then freed for `keepSeconds`.
    TxConnectionRecordRef idleRecord(const char* address, double keepSeconds = 60) {
        // Starts at 0 and is passed by reference: choose writes the new request's number into it.
        std::uint32_t requestID = 0;
        auto record = pool.choose(nullptr, url(address), requestID, nullptr).record;
        pool.release(record, keepSeconds);
        return record;
    }
};

}  // namespace

TEST_F(TxConnectionPoolTest, TheLastFreeRecordOfTheSameServerIsTaken) {
    std::uint32_t first = 0, second = 0;
    auto a = pool.choose(nullptr, url("http://h:8080/a"), first, nullptr).record;
    auto b = pool.choose(nullptr, url("http://h:8080/b"), second, nullptr).record;
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(second, first + 1);
    pool.release(a, 60);
    pool.release(b, 60);
    std::uint32_t third = 0;
    // Record b was both created and released after a, so it is the last by either order. The
    // differing paths do not matter.
    EXPECT_EQ(pool.choose(nullptr, url("http://h:8080/c"), third, nullptr).record, b);
}

TEST_F(TxConnectionPoolTest, ANamedPortAndNoPortNeverShare) {
    auto unnamed = idleRecord("http://h/");
    std::uint32_t id = 0;
    // Port 80 is the default for http, yet naming it makes a different server for the pool.
    EXPECT_NE(pool.choose(nullptr, url("http://h:80/"), id, nullptr).record, unnamed);
    std::uint32_t other = 0;
    EXPECT_EQ(pool.choose(nullptr, url("http://h/x"), other, nullptr).record, unnamed);
}

TEST_F(TxConnectionPoolTest, AnIdleRecordExpiringNowIsRemoved) {
    auto record = idleRecord("http://h/", 5);
    clock->advanceSeconds(4.5);
    pool.expirePersistentConnections();
    EXPECT_EQ(pool.records().size(), 1u);
    // 4.5 + 0.5 reaches the 5 seconds exactly, so a record goes at its expiry time and not only
    // after it.
    clock->advanceSeconds(0.5);
    pool.expirePersistentConnections();
    EXPECT_TRUE(pool.records().empty());
}

TEST_F(TxConnectionPoolTest, AKeptRecordInUseIsLeftForANewOne) {
    std::uint32_t id = 0;
    auto record = pool.choose(nullptr, url("http://h/"), id, nullptr).record;
    // Nothing released the record, so it is passed over even when offered back for the same server
    // and request number.
    EXPECT_NE(pool.choose(record, url("http://h/"), id, nullptr).record, record);
}

TEST(TxConnectionPoolReuseTest, ReplyDecidesWhetherAndHowLongTheConnectionIsKept) {
    struct Case {
        const char* version;
        std::optional<std::string> connection;
        std::optional<std::string> keepAlive;
        bool reusable;
        double timeout;
    } cases[] = {
        {"HTTP/1.1", std::nullopt, std::nullopt, true, 60},
        {"HTTP/1.1", "close", std::nullopt, false, 60},
        {"HTTP/1.0", std::nullopt, std::nullopt, false, 60},
        {"HTTP/1.0", "Keep-Alive", std::nullopt, true, 60},
        {"HTTP/1.1", std::nullopt, "timeout=5, max=5", false, 60},
        {"HTTP/1.1", std::nullopt, "timeout=5, max=6", true, 5},
        {"HTTP/1.1", std::nullopt, "timeout=15, max=100", true, 15},
    };
    for (const auto& c : cases) {
        // Passed in and out: 60 stays unless an accepted keep-alive header gives its own timeout.
        double timeout = 60;
        EXPECT_EQ(TxConnectionPool::replyAllowsReuse(c.version, c.connection, c.keepAlive, timeout), c.reusable)
            << c.version << " " << c.connection.value_or("-") << " " << c.keepAlive.value_or("-");
        EXPECT_EQ(timeout, c.timeout);
    }
}
