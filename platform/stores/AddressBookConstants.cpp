/*
 * Maps a record type and a property id to the type of value that property holds, with
 * kInvalidPropertyType for a pair that does not belong together.
 */
#include "platform/stores/AddressBookConstants.h"

namespace velora::platform::stores {

ABPropertyType AB::propertyType(RecordType recordType, ABPropertyID property) {
    // Groups and sources are answered first, so the switch below deals with people alone.
    if (recordType == kGroupType) return property == kGroupNameProperty ? kStringPropertyType : kInvalidPropertyType;
    if (recordType == kSourceType) {
        if (property == kSourceTypeProperty) return kIntegerPropertyType;
        return property == kSourceNameProperty ? kStringPropertyType : kInvalidPropertyType;
    }
    switch (property) {
        case kPersonFirstNameProperty:
        case kPersonLastNameProperty:
        case kPersonMiddleNameProperty:
        case kPersonPrefixProperty:
        case kPersonSuffixProperty:
        case kPersonNicknameProperty:
        case kPersonFirstNamePhoneticProperty:
        case kPersonLastNamePhoneticProperty:
        case kPersonMiddleNamePhoneticProperty:
        case kPersonOrganizationProperty:
        case kPersonJobTitleProperty:
        case kPersonDepartmentProperty:
        case kPersonNoteProperty:
            return kStringPropertyType;
        case kPersonBirthdayProperty:
        case kPersonCreationDateProperty:
        case kPersonModificationDateProperty:
            return kDateTimePropertyType;
        case kPersonKindProperty:
            return kIntegerPropertyType;
        case kPersonEmailProperty:
        case kPersonPhoneProperty:
        case kPersonURLProperty:
        case kPersonRelatedNamesProperty:
            // The multi types are for properties that may have several values, each of the element
            // type in the name.
            return kMultiStringPropertyType;
        case kPersonDateProperty:
            return kMultiDateTimePropertyType;
        case kPersonAddressProperty:
        case kPersonInstantMessageProperty:
        case kPersonSocialProfileProperty:
            return kMultiDictionaryPropertyType;
        // Ids of other record types end here too: kGroupNameProperty, 100, is valid for a group
        // but gives kInvalidPropertyType for a person. A new person property needs a case above,
        // or it is treated as unknown.
        default:
            return kInvalidPropertyType;
    }
}

}  // namespace velora::platform::stores
