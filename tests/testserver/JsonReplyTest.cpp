/*
 * Checks the JSON text writers, where array and object quote their values while objectOfJson
 * inserts them as they are, so its caller must pass valid JSON.
 */
#include "testserver/JsonReply.h"

#include <gtest/gtest.h>

using namespace velora::testserver;

TEST(JsonReplyTest, WritesArraysAndObjectsOfTexts) {
    EXPECT_EQ(JsonReply::array({"1", "ok"}), "[\"1\",\"ok\"]");
    EXPECT_EQ(JsonReply::array({}), "[]");
    EXPECT_EQ(JsonReply::object({{"error_code", "0"}, {"msg", "OK"}}), "{\"error_code\":\"0\",\"msg\":\"OK\"}");
    EXPECT_EQ(JsonReply::object({}), "{}");
    EXPECT_EQ(JsonReply::objectOfJson({{"count", "3"}, {"list", "[\"a\"]"}, {"none", "null"}}),
              "{\"count\":3,\"list\":[\"a\"],\"none\":null}");
}

TEST(JsonReplyTest, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(JsonReply::quoted("a\"b\\c\nd\te\x01/中"), "\"a\\\"b\\\\c\\nd\\te\\u0001/中\"");
}
