/*
 * Decodes JSON contacts into ContactModel and checks what its getters hold for lists, texts and
 * maps that are present, empty, null, missing or of the wrong type. The fields follow different
 * rules for an empty list and for a null met on a second parse, so one common rule for all of them
 * would break some of these tests.
 */
#include "Classes/session/content/ContactModel.h"

#include <gtest/gtest.h>

#include "formats/json/JSONDecoder.h"

using namespace velora::app;
using velora::formats::json::JSONDecoder;

namespace {

// Fails the test when the JSON does not decode to a dictionary, since a malformed text could
// otherwise look like absent fields.
std::shared_ptr<ContactModel> contact(const std::string& json) {
    const Value decoded = JSONDecoder::objectFromJSONString(json);
    EXPECT_TRUE(decoded.isDict()) << json;
    return BasicModel::initFromDictionary<ContactModel>(decoded.dict());
}

// An empty list and a null can differ: carTel and homeTel drop an empty list, while homeMail and
// homeMobile keep it as a list without entries. A null gives no list under any of the four rules.
TEST(ContactModelTest, ListRulesTellEmptyListsAndNullsApart) {
    const auto model = contact(R"({"workTel": ["1"], "carTel": [], "otherTel": null,
                                   "homeTel": [], "mobile": null,
                                   "homeMail": [], "homeFax": null,
                                   "homeMobile": [], "workMobile": ["2"], "otherMobile": null})");
    EXPECT_EQ(model->WorkTel()->size(), 1u);
    EXPECT_FALSE(model->carTel()) << "L1: an empty list is nothing";
    EXPECT_FALSE(model->otherTel()) << "L1: null is nothing";
    EXPECT_FALSE(model->homeTel()) << "L2: an empty list is nothing";
    EXPECT_FALSE(model->mobile()) << "L2: null counts as absent";
    ASSERT_TRUE(model->homeEmail()) << "N: an empty list is kept";
    EXPECT_TRUE(model->homeEmail()->empty());
    EXPECT_FALSE(model->homeFax()) << "N: null is nothing";
    ASSERT_TRUE(model->homeMobile()) << "P: an empty list is kept";
    EXPECT_TRUE(model->homeMobile()->empty());
    EXPECT_EQ(model->workMobile()->size(), 1u);
    EXPECT_FALSE(model->otherMobile());
}

TEST(ContactModelTest, TextsAndMaps) {
    const auto model = contact(R"({"name": "张三", "familyName": null, "userId": "u", "status": "1",
                                   "createTime": 1370000000, "friendIdMap": {"a": "b"}, "groups": ["g"]})");
    EXPECT_EQ(model->contactName(), "张三");
    EXPECT_FALSE(model->familyName());
    EXPECT_EQ(model->userID(), "u");
    EXPECT_EQ(model->status1(), "1");
    // The JSON number is held as its decimal text.
    EXPECT_EQ(model->createTime(), "1370000000");
    EXPECT_EQ(model->friendIdMap()->get("a").string(), "b");
    EXPECT_EQ(model->groups()->size(), 1u);
    EXPECT_EQ(model->description(), "");
}

TEST(ContactModelTest, KeyRuleKeepsWhatTheFieldHeld) {
    auto model = contact(R"({"contactId": "7", "groupMap": {"1": "friends"}})");
    // The second parse meets a null contactId and no groupMap at all; neither wipes the value from
    // the first parse.
    model->parseFromDictionary(*JSONDecoder::objectFromJSONString(R"({"contactId": null})").dict());
    EXPECT_EQ(model->contactId(), "7");
    EXPECT_EQ(model->groupMap()->get("1").string(), "friends");
    EXPECT_FALSE(contact("{}")->contactId()) << "a new model without the keys has none";
    EXPECT_FALSE(contact("{}")->groupMap());
}

TEST(ContactModelTest, ValuesOfTheWrongTypeCountAsAbsent) {
    // No conversion is tried: a single telephone text does not become a list of one, and a name
    // inside a list is not taken out.
    const auto model = contact(R"({"workTel": "13800138000", "mobile": {"x": 1}, "homeMail": 3,
                                   "homeMobile": "x", "name": ["a"], "groupMap": [1], "contactId": {"a": 1},
                                   "friendIdMap": "m", "typeIdList": true, "userId": null})");
    EXPECT_FALSE(model->WorkTel());
    EXPECT_FALSE(model->mobile());
    EXPECT_FALSE(model->homeEmail());
    EXPECT_FALSE(model->homeMobile());
    EXPECT_FALSE(model->contactName());
    EXPECT_FALSE(model->groupMap());
    EXPECT_FALSE(model->contactId());
    EXPECT_FALSE(model->friendIdMap());
    EXPECT_FALSE(model->typeIdList());
    EXPECT_FALSE(model->userID());
}

}  // namespace
