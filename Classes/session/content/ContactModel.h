#pragma once

#include <optional>
#include <string>

#include "Classes/session/content/BasicModel.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One cloud contact of the contacts service's JSON list. Each field takes
// its JSON value by one of five rules (see parseFromDictionary); a value of
// another type than its field's (a text where a list belongs) counts as
// absent. Its description is empty. One thread at a time.
class ContactModel : public Object, public BasicModel {
public:
    using Text = std::optional<std::string>;

    // L1 "workTel", "carTel", "otherTel": a non-empty list, else nothing.
    // L2 "homeTel", "mobile": the same, null counting as absent.
    // N "homeMail", "homeFax", "name", "familyName", "givenName": the value
    // unless null. P the others: the value as it came. K "groupMap",
    // "contactId": assigned only when present and not null, else the field
    // keeps what it held.
    void parseFromDictionary(const Dict& dict) override;
    std::string description() const override { return {}; }

    const ArrayRef& WorkTel() const { return workTel_; }
    void setWorkTel(ArrayRef value) { workTel_ = std::move(value); }
    const ArrayRef& carTel() const { return carTel_; }
    void setCarTel(ArrayRef value) { carTel_ = std::move(value); }
    const ArrayRef& otherTel() const { return otherTel_; }
    void setOtherTel(ArrayRef value) { otherTel_ = std::move(value); }
    const ArrayRef& homeTel() const { return homeTel_; }
    void setHomeTel(ArrayRef value) { homeTel_ = std::move(value); }
    const ArrayRef& mobile() const { return mobile_; }
    void setMobile(ArrayRef value) { mobile_ = std::move(value); }
    const ArrayRef& homeEmail() const { return homeEmail_; }
    void setHomeEmail(ArrayRef value) { homeEmail_ = std::move(value); }
    const ArrayRef& homeFax() const { return homeFax_; }
    void setHomeFax(ArrayRef value) { homeFax_ = std::move(value); }
    const ArrayRef& homeMobile() const { return homeMobile_; }
    void setHomeMobile(ArrayRef value) { homeMobile_ = std::move(value); }
    const ArrayRef& workMobile() const { return workMobile_; }
    void setWorkMobile(ArrayRef value) { workMobile_ = std::move(value); }
    const ArrayRef& otherMobile() const { return otherMobile_; }
    void setOtherMobile(ArrayRef value) { otherMobile_ = std::move(value); }
    const Text& contactName() const { return contactName_; }
    void setContactName(Text value) { contactName_ = std::move(value); }
    const Text& familyName() const { return familyName_; }
    void setFamilyName(Text value) { familyName_ = std::move(value); }
    const Text& givenName() const { return givenName_; }
    void setGivenName(Text value) { givenName_ = std::move(value); }
    const DictRef& groupMap() const { return groupMap_; }
    void setGroupMap(DictRef value) { groupMap_ = std::move(value); }
    const Text& contactId() const { return contactId_; }
    void setContactId(Text value) { contactId_ = std::move(value); }
    const ArrayRef& typeIdList() const { return typeIdList_; }
    void setTypeIdList(ArrayRef value) { typeIdList_ = std::move(value); }
    const ArrayRef& groups() const { return groups_; }
    void setGroups(ArrayRef value) { groups_ = std::move(value); }
    const Text& userID() const { return userID_; }
    void setUserID(Text value) { userID_ = std::move(value); }
    const Text& createTime() const { return createTime_; }
    void setCreateTime(Text value) { createTime_ = std::move(value); }
    const Text& lastContactTime() const { return lastContactTime_; }
    void setLastContactTime(Text value) { lastContactTime_ = std::move(value); }
    const Text& status1() const { return status1_; }
    void setStatus1(Text value) { status1_ = std::move(value); }
    const Text& dataFromFlag() const { return dataFromFlag_; }
    void setDataFromFlag(Text value) { dataFromFlag_ = std::move(value); }
    const Text& lastModifiedTime() const { return lastModifiedTime_; }
    void setLastModifiedTime(Text value) { lastModifiedTime_ = std::move(value); }
    const Text& syncMobileFlag() const { return syncMobileFlag_; }
    void setSyncMobileFlag(Text value) { syncMobileFlag_ = std::move(value); }
    const DictRef& friendIdMap() const { return friendIdMap_; }
    void setFriendIdMap(DictRef value) { friendIdMap_ = std::move(value); }

private:
    ArrayRef workTel_;
    ArrayRef carTel_;
    ArrayRef otherTel_;
    ArrayRef homeTel_;
    ArrayRef mobile_;
    ArrayRef homeEmail_;
    ArrayRef homeFax_;
    ArrayRef homeMobile_;
    ArrayRef workMobile_;
    ArrayRef otherMobile_;
    Text contactName_;
    Text familyName_;
    Text givenName_;
    DictRef groupMap_;
    Text contactId_;
    ArrayRef typeIdList_;
    ArrayRef groups_;
    Text userID_;
    Text createTime_;
    Text lastContactTime_;
    Text status1_;
    Text dataFromFlag_;
    Text lastModifiedTime_;
    Text syncMobileFlag_;
    DictRef friendIdMap_;
};

}  // namespace velora::app
