/*
 * Fills a contact from a reply dictionary in one pass, reading each key as a list, dictionary or
 * text and handing it to its setter. Parsing again into the same object clears fields whose keys
 * are gone, apart from groupMap and contactId.
 */
#include "Classes/session/content/ContactModel.h"

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// With typed fields, null and a value of the wrong type read as nothing, so
// the rules L1 and L2 meet, as do N and P.
ArrayRef nonEmptyList(const Value& value) {
    ArrayRef list = value.array();
    return list && !list->empty() ? list : nullptr;
}

}  // namespace

void ContactModel::parseFromDictionary(const Dict& dict) {
    setWorkTel(nonEmptyList(dict.get("workTel")));
    setCarTel(nonEmptyList(dict.get("carTel")));
    setOtherTel(nonEmptyList(dict.get("otherTel")));
    setHomeTel(nonEmptyList(dict.get("homeTel")));
    setMobile(nonEmptyList(dict.get("mobile")));
    // From here on lists are taken even when empty: "homeFax": [] gives an empty list, while
    // "workTel": [] gives null.
    setHomeEmail(dict.get("homeMail").array());
    setHomeFax(dict.get("homeFax").array());
    setHomeMobile(dict.get("homeMobile").array());
    setWorkMobile(dict.get("workMobile").array());
    setOtherMobile(dict.get("otherMobile").array());
    setContactName(textOf(dict.get("name")));
    setFamilyName(textOf(dict.get("familyName")));
    setGivenName(textOf(dict.get("givenName")));
    if (DictRef groupMap = dict.get("groupMap").dict()) setGroupMap(std::move(groupMap));
    // textOf takes numbers too, so a contactId of 42 counts as present and is stored as "42".
    if (auto contactId = textOf(dict.get("contactId"))) setContactId(std::move(contactId));
    setTypeIdList(dict.get("typeIdList").array());
    setGroups(dict.get("groups").array());
    setUserID(textOf(dict.get("userId")));
    setCreateTime(textOf(dict.get("createTime")));
    setLastContactTime(textOf(dict.get("lastContactTime")));
    setStatus1(textOf(dict.get("status")));
    setDataFromFlag(textOf(dict.get("dataFromFlag")));
    setLastModifiedTime(textOf(dict.get("lastModifiedTime")));
    setSyncMobileFlag(textOf(dict.get("syncMobileFlag")));
    setFriendIdMap(dict.get("friendIdMap").dict());
}

}  // namespace velora::app
