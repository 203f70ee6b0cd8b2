/*
 * Defines the number types and the named constants that address book code shares: ids, value
 * types, labels and dictionary keys. A property id and its record type lead through propertyType()
 * to a value type, and isMultiValueType() then tells whether that type is a list of values or a
 * single one. The constants are constexpr members, so they need no definition in a source file.
 */
#pragma once

#include <cstdint>

#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

using ABPropertyID = std::int32_t;
using ABRecordID = std::int32_t;
using ABMultiValueIdentifier = std::int32_t;
using ABPropertyType = std::int32_t;

// Record ids, record types, property types, person properties, the
// platform's standard labels and the keys of its dictionary values, as the
// address book's callers name them. Labels and keys are the platform's own
// texts; property ids are this address book's (only their names matter).
struct AB {
    // Also serves as the start of a listing: copyStoredPeople() returns ids above the one given,
    // so -1 begins with the first person. Lookups by this id find nothing.
    static constexpr ABRecordID kInvalidRecordID = -1;
    static constexpr ABMultiValueIdentifier kInvalidIdentifier = -1;

    // A plain enum inside the struct, so that callers write AB::kPersonType without naming
    // RecordType.
    enum RecordType { kPersonType = 0, kGroupType = 1, kSourceType = 2 };
    static constexpr std::int32_t kSourceTypeLocal = 0;

    // Zero, so it is below the limit in isMultiValueType() and does not count as a list.
    static constexpr ABPropertyType kInvalidPropertyType = 0;
    static constexpr ABPropertyType kStringPropertyType = 1;
    static constexpr ABPropertyType kIntegerPropertyType = 2;
    static constexpr ABPropertyType kRealPropertyType = 3;
    static constexpr ABPropertyType kDateTimePropertyType = 4;
    static constexpr ABPropertyType kDictionaryPropertyType = 5;
    // A multi type is 256 plus the type of its elements: strings are 256 + 1 = 257, dictionaries
    // 256 + 5 = 261. A new one should follow this rule, since isMultiValueType() relies on the
    // range alone.
    static constexpr ABPropertyType kMultiStringPropertyType = 257;
    static constexpr ABPropertyType kMultiIntegerPropertyType = 258;
    static constexpr ABPropertyType kMultiRealPropertyType = 259;
    static constexpr ABPropertyType kMultiDateTimePropertyType = 260;
    static constexpr ABPropertyType kMultiDictionaryPropertyType = 261;

    // Zero is a real property, so a zero id cannot be used to mean that there is none. People have
    // 0 to 24, groups 100 and sources 200 and 201; as no number occurs twice, an id cannot be
    // mistaken for that of another record type.
    static constexpr ABPropertyID kPersonFirstNameProperty = 0;
    static constexpr ABPropertyID kPersonLastNameProperty = 1;
    static constexpr ABPropertyID kPersonMiddleNameProperty = 2;
    static constexpr ABPropertyID kPersonPrefixProperty = 3;
    static constexpr ABPropertyID kPersonSuffixProperty = 4;
    static constexpr ABPropertyID kPersonNicknameProperty = 5;
    static constexpr ABPropertyID kPersonFirstNamePhoneticProperty = 6;
    static constexpr ABPropertyID kPersonLastNamePhoneticProperty = 7;
    static constexpr ABPropertyID kPersonMiddleNamePhoneticProperty = 8;
    static constexpr ABPropertyID kPersonOrganizationProperty = 9;
    static constexpr ABPropertyID kPersonJobTitleProperty = 10;
    static constexpr ABPropertyID kPersonDepartmentProperty = 11;
    static constexpr ABPropertyID kPersonNoteProperty = 12;
    static constexpr ABPropertyID kPersonBirthdayProperty = 13;
    static constexpr ABPropertyID kPersonCreationDateProperty = 14;
    static constexpr ABPropertyID kPersonModificationDateProperty = 15;
    static constexpr ABPropertyID kPersonKindProperty = 16;
    static constexpr ABPropertyID kPersonEmailProperty = 17;
    static constexpr ABPropertyID kPersonPhoneProperty = 18;
    static constexpr ABPropertyID kPersonAddressProperty = 19;
    static constexpr ABPropertyID kPersonDateProperty = 20;
    static constexpr ABPropertyID kPersonURLProperty = 21;
    static constexpr ABPropertyID kPersonRelatedNamesProperty = 22;
    static constexpr ABPropertyID kPersonInstantMessageProperty = 23;
    static constexpr ABPropertyID kPersonSocialProfileProperty = 24;
    static constexpr ABPropertyID kGroupNameProperty = 100;
    static constexpr ABPropertyID kSourceTypeProperty = 200;
    static constexpr ABPropertyID kSourceNameProperty = 201;

    // The type of a property of a record type; kInvalidPropertyType for others.
    static ABPropertyType propertyType(RecordType recordType, ABPropertyID property);
    // True from 257 up: 257 is a list of strings, while 1, a single string, and 0, the invalid
    // type, are not lists.
    static bool isMultiValueType(ABPropertyType type) { return type > 256; }

    // The signs around the word belong to the stored text and mark a standard label, so a label
    // has to be compared and written whole. These are character pointers: comparing two of them
    // with == compares addresses, so compare the text instead.
    static constexpr const char* kWorkLabel = "_$!<Work>!$_";
    static constexpr const char* kHomeLabel = "_$!<Home>!$_";
    static constexpr const char* kOtherLabel = "_$!<Other>!$_";
    static constexpr const char* kPersonPhoneMobileLabel = "_$!<Mobile>!$_";
    // The one label here without the surrounding signs, so code that recognizes standard labels by
    // those signs does not catch it.
    static constexpr const char* kPersonPhoneIPhoneLabel = "iPhone";
    static constexpr const char* kPersonPhoneMainLabel = "_$!<Main>!$_";
    static constexpr const char* kPersonPhoneHomeFAXLabel = "_$!<HomeFAX>!$_";
    static constexpr const char* kPersonPhoneWorkFAXLabel = "_$!<WorkFAX>!$_";
    static constexpr const char* kPersonPhoneOtherFAXLabel = "_$!<OtherFAX>!$_";
    static constexpr const char* kPersonPhonePagerLabel = "_$!<Pager>!$_";
    static constexpr const char* kPersonHomePageLabel = "_$!<HomePage>!$_";
    static constexpr const char* kPersonAnniversaryLabel = "_$!<Anniversary>!$_";
    static constexpr const char* kPersonChildLabel = "_$!<Child>!$_";
    static constexpr const char* kPersonSpouseLabel = "_$!<Spouse>!$_";
    static constexpr const char* kPersonFatherLabel = "_$!<Father>!$_";
    static constexpr const char* kPersonMotherLabel = "_$!<Mother>!$_";
    static constexpr const char* kPersonParentLabel = "_$!<Parent>!$_";
    static constexpr const char* kPersonBrotherLabel = "_$!<Brother>!$_";
    static constexpr const char* kPersonSisterLabel = "_$!<Sister>!$_";
    static constexpr const char* kPersonFriendLabel = "_$!<Friend>!$_";
    static constexpr const char* kPersonRelativeLabel = "_$!<Relative>!$_";
    static constexpr const char* kPersonPartnerLabel = "_$!<Partner>!$_";
    static constexpr const char* kPersonManagerLabel = "_$!<Manager>!$_";
    static constexpr const char* kPersonAssistantLabel = "_$!<Assistant>!$_";

    // Keys of an address dictionary. Case matters: these begin with capitals, unlike the
    // lower-case keys of the two kinds of dictionary below.
    static constexpr const char* kPersonAddressStreetKey = "Street";
    static constexpr const char* kPersonAddressCityKey = "City";
    static constexpr const char* kPersonAddressStateKey = "State";
    static constexpr const char* kPersonAddressZIPKey = "ZIP";
    static constexpr const char* kPersonAddressCountryKey = "Country";
    static constexpr const char* kPersonAddressCountryCodeKey = "CountryCode";

    static constexpr const char* kPersonInstantMessageServiceKey = "service";
    static constexpr const char* kPersonInstantMessageUsernameKey = "username";
    // Values stored under the service key, not keys themselves.
    static constexpr const char* kPersonInstantMessageServiceJabber = "Jabber";
    static constexpr const char* kPersonInstantMessageServiceMSN = "MSN";
    static constexpr const char* kPersonInstantMessageServiceQQ = "QQ";

    static constexpr const char* kPersonSocialProfileURLKey = "url";
    // The service and username keys have the same text as those for instant messages, so a key
    // alone does not tell which kind of dictionary it came from; the property does.
    static constexpr const char* kPersonSocialProfileServiceKey = "service";
    static constexpr const char* kPersonSocialProfileUsernameKey = "username";
    static constexpr const char* kPersonSocialProfileUserIdentifierKey = "identifier";
    // Service values in lower case, unlike the instant message services above, so a comparison
    // that minds case must use these spellings.
    static constexpr const char* kPersonSocialProfileServiceTwitter = "twitter";
    static constexpr const char* kPersonSocialProfileServiceSinaWeibo = "sinaweibo";

    // Formats of a person's picture.
    enum ImageFormat { kPersonImageFormatThumbnail = 0, kPersonImageFormatOriginalSize = 2 };
};

}  // namespace velora::platform::stores
