/*
 * Checks when an exchange takes a connection record from the shared pool and when it gives the
 * record back or drops it. Each exchange is created from a request message, then chooses a record
 * for its address, and is later released for reuse or abandoned. Nothing is sent: the tests
 * compare only the records and request IDs. The pool is shared by the whole process, so it is
 * emptied before each test.
 */
#include "transport/TxExchangeConnection.h"

#include <gtest/gtest.h>

#include "platform/foundation/ManualClock.h"

using namespace velora::platform;
using namespace velora::transport;

namespace {

class TxExchangeConnectionTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();

    void SetUp() override {
        for (const auto& record : TxConnectionPool::shared().records()) TxConnectionPool::shared().abandon(record);
    }
    void TearDown() override { Clock::install(nullptr); }

    // The flag is passed by reference because choosing a connection can turn persistence off for
    // the caller.
    static void open(TxExchangeConnection& connection, const char* address, bool& persistent) {
        ASSERT_TRUE(connection.create(HTTPMessage::makeRequest("GET", *Url::parse(address)), nullptr));
        connection.choosePooledConnection(*Url::parse(address), persistent);
    }
};

}  // namespace

TEST_F(TxExchangeConnectionTest, AReleasedReusableConnectionCarriesTheNextExchangeToTheSameServer) {
    bool persistent = true;
    TxExchangeConnection first;
    open(first, "http://files.test:8080/a", persistent);
    ASSERT_TRUE(first.info());
    EXPECT_NE(first.requestID(), 0u);
    // The connection must be marked reusable before its release for the next exchange to find it.
    first.setCanBeReused(true);
    first.release(60);

    TxExchangeConnection second;
    open(second, "http://files.test:8080/b", persistent);
    // Host and port match, so the same record returns, but the exchange on it gets a new request
    // ID. The path plays no part in the match.
    EXPECT_EQ(second.info(), first.info());
    EXPECT_NE(second.requestID(), first.requestID());

    TxExchangeConnection elsewhere;
    // The port is the same and only the host differs, which is enough to need another record.
    open(elsewhere, "http://other.test:8080/", persistent);
    EXPECT_NE(elsewhere.info(), first.info());
}

TEST_F(TxExchangeConnectionTest, AnAbandonedConnectionLeavesThePoolAndAnAddressWithoutHostIsNeverPooled) {
    bool persistent = true;
    TxExchangeConnection connection;
    open(connection, "http://files.test/a", persistent);
    connection.abandon(true);
    EXPECT_FALSE(connection.info());
    EXPECT_TRUE(TxConnectionPool::shared().records().empty());

    TxExchangeConnection local;
    // A file address has no host to pool by, so the exchange takes no record and sets the caller's
    // flag to false.
    open(local, "file:///tmp/a", persistent);
    EXPECT_FALSE(persistent) << "reuse is turned off";
    EXPECT_FALSE(local.info());
}

TEST_F(TxExchangeConnectionTest, WithoutPersistenceNoRecordIsTaken) {
    bool persistent = false;
    TxExchangeConnection connection;
    // The address could be pooled, but the caller does not want persistence, so the exchange gets
    // no record.
    open(connection, "http://files.test/a", persistent);
    EXPECT_FALSE(connection.info());
    EXPECT_FALSE(connection.isScheduled());
}
