/*
 * Parses raw XML bodies, hands them to a UsageLogStore and checks both the reply text and the
 * records left in the store. A batch is kept whole or not at all: result 0 goes with stored items,
 * 9310 with a malformed batch and 9311 with a refusal the test asked for. Every test makes its own
 * store, so neither records nor a pending refusal pass from one case to another.
 */
#include <gtest/gtest.h>

#include "testserver/UsageLogStore.h"

using namespace velora::testserver;

namespace {

// The body has to be well-formed XML. The malformed batches below are wrong only in their count,
// in an item's inner text or in lacking the list, so they reach the store.
std::string reply(UsageLogStore& store, const std::string& body) {
    auto request = XmlRequest::parse(body);
    EXPECT_TRUE(request);
    return store.recordOprLogEx(*request);
}

}  // namespace

TEST(UsageLogStoreTest, StoresEveryItemOfABatchWithItsTextsDecoded) {
    UsageLogStore store;
    const std::string body =
        "<recordOprLogEx><userBehaviorLog length=\"2\">"
        "<item><![CDATA[<key>30300032</key><owner>13800138000</owner><other>a&lt;b&amp;c</other>]]></item>"
        "<item><![CDATA[<key>30300033</key><owner></owner>]]></item>"
        "</userBehaviorLog></recordOprLogEx>";

    EXPECT_EQ(reply(store, body), "<result resultCode=\"0\"></result>");

    const auto records = store.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("key"), "30300032");
    // CDATA keeps the entities literal in the outer parse, so it is the reading of the item's own
    // fields that turns a&lt;b&amp;c into a<b&c.
    EXPECT_EQ(records[0].at("other"), "a<b&c");
    EXPECT_EQ(records[1].at("owner"), "");
}

TEST(UsageLogStoreTest, RefusesAWholeBatchThatIsMalformed) {
    for (const std::string body : {
             "<recordOprLogEx><userBehaviorLog length=\"2\"><item><![CDATA[<key>1</key>]]></item>"
             "</userBehaviorLog></recordOprLogEx>",
             "<recordOprLogEx><userBehaviorLog length=\"2\"><item><![CDATA[<key>1</key>]]></item>"
             "<item><![CDATA[<key>2</ke>]]></item></userBehaviorLog></recordOprLogEx>",
             "<recordOprLogEx></recordOprLogEx>",
         }) {
        UsageLogStore store;
        EXPECT_NE(reply(store, body).find("resultCode=\"9310\""), std::string::npos) << body;
        // In the second body the first item is sound, yet it must not stay behind when the item
        // after it fails.
        EXPECT_TRUE(store.records().empty()) << body;
    }
}

TEST(UsageLogStoreTest, AcceptsAnEmptyBatch) {
    UsageLogStore store;
    EXPECT_EQ(reply(store, "<recordOprLogEx><userBehaviorLog length=\"0\"></userBehaviorLog></recordOprLogEx>"),
              "<result resultCode=\"0\"></result>");
    EXPECT_TRUE(store.records().empty());
}

TEST(UsageLogStoreTest, TheSwitchRefusesOnlyTheNextBatch) {
    UsageLogStore store;
    const std::string body =
        "<recordOprLogEx><userBehaviorLog length=\"1\"><item><![CDATA[<key>1</key>]]></item>"
        "</userBehaviorLog></recordOprLogEx>";
    // The refusal is spent on one batch: the same body gets 9311 first and 0 when sent again.
    store.refuseNextBatch();
    EXPECT_NE(reply(store, body).find("resultCode=\"9311\""), std::string::npos);
    EXPECT_TRUE(store.records().empty());
    EXPECT_EQ(reply(store, body), "<result resultCode=\"0\"></result>");
    EXPECT_EQ(store.records().size(), 1u);
}
