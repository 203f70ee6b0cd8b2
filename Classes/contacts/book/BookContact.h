#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/stores/AddressBookRecord.h"
#include "platform/stores/MultiValue.h"
#include "Classes/Namespace.h"

namespace velora::app {

class BookContact;
using BookContactRef = std::shared_ptr<BookContact>;

// A person record of the device address book, with its properties as named
// getters and setters, its multi-value properties as arrays of values, labels
// or value-label dictionaries ({"value": ..., "label": ...}; an entry without
// label has the label ""), a display name, its picture and equality by record
// id. Reads and writes go to the record at once; nothing is cached and
// nothing is saved. A wrapper belongs to the thread that uses the record's
// address book (for the shared book: inside its bracket, GlobalDataManager).
class BookContact {
public:
    static constexpr const char* kValueKey = "value";
    static constexpr const char* kLabelKey = "label";
    static constexpr const char* kNoName = "无名称";

    static BookContactRef contactWithRecord(RecordRef record);
    // The person of that id in the shared address book; none when absent.
    static BookContactRef contactWithRecordID(ABRecordID recordID);
    // A new, empty person that belongs to no address book.
    static BookContactRef contact();

    // The English name of a property (the platform's name in this system's
    // one language); "" for an id without a name.
    static std::string localizedPropertyName(ABPropertyID property);
    static ABPropertyType propertyType(ABPropertyID property);
    static std::string propertyTypeString(ABPropertyID property);
    static std::optional<std::string> propertyString(ABPropertyID property);
    static bool propertyIsMultivalue(ABPropertyID property);
    // The values of a multi-value property; none without entries.
    static ArrayRef arrayForProperty(ABPropertyID property, const RecordRef& record);
    static Value objectForProperty(ABPropertyID property, const RecordRef& record);
    static DictRef dictionaryWithValue(const Value& value, const std::optional<std::string>& label);
    static DictRef addressWithStreet(const std::optional<std::string>& street, const std::optional<std::string>& city,
                                     const std::optional<std::string>& state, const std::optional<std::string>& zip,
                                     const std::optional<std::string>& country,
                                     const std::optional<std::string>& countryCode);
    static DictRef smsWithService(const std::optional<std::string>& service, const std::optional<std::string>& user);
    // A multi-value of the type holding each dictionary's "value" under its "label".
    static MultiValueRef createMultiValueFromArray(const std::vector<DictRef>& dictionaries, ABPropertyType type);

    explicit BookContact(RecordRef record) : record_(std::move(record)) {}

    const RecordRef& record() const { return record_; }
    ABRecordID recordID() const { return record_->recordID(); }
    AB::RecordType recordType() const { return record_->recordType(); }
    bool isPerson() const { return recordType() == AB::kPersonType; }
    std::optional<std::string> compositeName() const { return record_->copyCompositeName(); }
    // Prefix, last name, "nickname", first name and suffix; else the first
    // phone number without blanks, parentheses and hyphens; else "无名称".
    std::string contactName() const;
    // Same record id, or the same record.
    bool isEqual(const BookContact& other) const;

    std::optional<std::string> getRecordString(ABPropertyID property) const;
    std::optional<Date> getRecordDate(ABPropertyID property) const;
    ArrayRef arrayForProperty(ABPropertyID property) const { return arrayForProperty(property, record_); }
    std::vector<std::string> labelsForProperty(ABPropertyID property) const;
    std::vector<DictRef> dictionaryArrayForProperty(ABPropertyID property) const;
    // False, with the console line "Error: ...", when the record refuses the
    // value; none takes the value away.
    bool setString(const std::optional<std::string>& value, ABPropertyID property);
    bool setDate(const std::optional<Date>& value, ABPropertyID property);
    bool setMulti(const MultiValueRef& value, ABPropertyID property);
    // Removes the person from the shared book and saves it; false when
    // either fails.
    bool removeSelfFromAddressBook(ErrorRef* error = nullptr);

    std::optional<std::string> firstname() const { return getRecordString(AB::kPersonFirstNameProperty); }
    void setFirstname(const std::optional<std::string>& v) { setString(v, AB::kPersonFirstNameProperty); }
    std::optional<std::string> lastname() const { return getRecordString(AB::kPersonLastNameProperty); }
    void setLastname(const std::optional<std::string>& v) { setString(v, AB::kPersonLastNameProperty); }
    std::optional<std::string> middlename() const { return getRecordString(AB::kPersonMiddleNameProperty); }
    void setMiddlename(const std::optional<std::string>& v) { setString(v, AB::kPersonMiddleNameProperty); }
    std::optional<std::string> prefix() const { return getRecordString(AB::kPersonPrefixProperty); }
    void setPrefix(const std::optional<std::string>& v) { setString(v, AB::kPersonPrefixProperty); }
    std::optional<std::string> suffix() const { return getRecordString(AB::kPersonSuffixProperty); }
    void setSuffix(const std::optional<std::string>& v) { setString(v, AB::kPersonSuffixProperty); }
    std::optional<std::string> nickname() const { return getRecordString(AB::kPersonNicknameProperty); }
    void setNickname(const std::optional<std::string>& v) { setString(v, AB::kPersonNicknameProperty); }
    std::optional<std::string> firstnamephonetic() const {
        return getRecordString(AB::kPersonFirstNamePhoneticProperty);
    }
    void setFirstnamephonetic(const std::optional<std::string>& v) {
        setString(v, AB::kPersonFirstNamePhoneticProperty);
    }
    std::optional<std::string> lastnamephonetic() const { return getRecordString(AB::kPersonLastNamePhoneticProperty); }
    void setLastnamephonetic(const std::optional<std::string>& v) { setString(v, AB::kPersonLastNamePhoneticProperty); }
    std::optional<std::string> middlenamephonetic() const {
        return getRecordString(AB::kPersonMiddleNamePhoneticProperty);
    }
    void setMiddlenamephonetic(const std::optional<std::string>& v) {
        setString(v, AB::kPersonMiddleNamePhoneticProperty);
    }
    std::optional<std::string> organization() const { return getRecordString(AB::kPersonOrganizationProperty); }
    void setOrganization(const std::optional<std::string>& v) { setString(v, AB::kPersonOrganizationProperty); }
    std::optional<std::string> jobtitle() const { return getRecordString(AB::kPersonJobTitleProperty); }
    void setJobtitle(const std::optional<std::string>& v) { setString(v, AB::kPersonJobTitleProperty); }
    std::optional<std::string> department() const { return getRecordString(AB::kPersonDepartmentProperty); }
    void setDepartment(const std::optional<std::string>& v) { setString(v, AB::kPersonDepartmentProperty); }
    std::optional<std::string> note() const { return getRecordString(AB::kPersonNoteProperty); }
    void setNote(const std::optional<std::string>& v) { setString(v, AB::kPersonNoteProperty); }
    std::optional<Date> birthday() const { return getRecordDate(AB::kPersonBirthdayProperty); }
    void setBirthday(const std::optional<Date>& v) { setDate(v, AB::kPersonBirthdayProperty); }
    std::optional<Date> creationDate() const { return getRecordDate(AB::kPersonCreationDateProperty); }
    std::optional<Date> modificationDate() const { return getRecordDate(AB::kPersonModificationDateProperty); }

    ArrayRef emailArray() const { return arrayForProperty(AB::kPersonEmailProperty); }
    std::vector<std::string> emailLabels() const { return labelsForProperty(AB::kPersonEmailProperty); }
    std::vector<DictRef> emailDictionaries() const { return dictionaryArrayForProperty(AB::kPersonEmailProperty); }
    void setEmailDictionaries(const std::vector<DictRef>& d) { setDictionaries(d, AB::kPersonEmailProperty); }
    ArrayRef phoneArray() const { return arrayForProperty(AB::kPersonPhoneProperty); }
    std::vector<std::string> phoneLabels() const { return labelsForProperty(AB::kPersonPhoneProperty); }
    std::vector<DictRef> phoneDictionaries() const { return dictionaryArrayForProperty(AB::kPersonPhoneProperty); }
    void setPhoneDictionaries(const std::vector<DictRef>& d) { setDictionaries(d, AB::kPersonPhoneProperty); }
    ArrayRef relatedNameArray() const { return arrayForProperty(AB::kPersonRelatedNamesProperty); }
    std::vector<std::string> relatedNameLabels() const { return labelsForProperty(AB::kPersonRelatedNamesProperty); }
    std::vector<DictRef> relatedNameDictionaries() const {
        return dictionaryArrayForProperty(AB::kPersonRelatedNamesProperty);
    }
    void setRelatedNameDictionaries(const std::vector<DictRef>& d) {
        setDictionaries(d, AB::kPersonRelatedNamesProperty);
    }
    ArrayRef urlArray() const { return arrayForProperty(AB::kPersonURLProperty); }
    std::vector<std::string> urlLabels() const { return labelsForProperty(AB::kPersonURLProperty); }
    std::vector<DictRef> urlDictionaries() const { return dictionaryArrayForProperty(AB::kPersonURLProperty); }
    void setUrlDictionaries(const std::vector<DictRef>& d) { setDictionaries(d, AB::kPersonURLProperty); }
    ArrayRef dateArray() const { return arrayForProperty(AB::kPersonDateProperty); }
    std::vector<std::string> dateLabels() const { return labelsForProperty(AB::kPersonDateProperty); }
    std::vector<DictRef> dateDictionaries() const { return dictionaryArrayForProperty(AB::kPersonDateProperty); }
    void setDateDictionaries(const std::vector<DictRef>& d) { setDictionaries(d, AB::kPersonDateProperty); }
    ArrayRef addressArray() const { return arrayForProperty(AB::kPersonAddressProperty); }
    std::vector<std::string> addressLabels() const { return labelsForProperty(AB::kPersonAddressProperty); }
    std::vector<DictRef> addressDictionaries() const { return dictionaryArrayForProperty(AB::kPersonAddressProperty); }
    void setAddressDictionaries(const std::vector<DictRef>& d) { setDictionaries(d, AB::kPersonAddressProperty); }
    ArrayRef smsArray() const { return arrayForProperty(AB::kPersonInstantMessageProperty); }
    std::vector<std::string> smsLabels() const { return labelsForProperty(AB::kPersonInstantMessageProperty); }
    std::vector<DictRef> smsDictionaries() const {
        return dictionaryArrayForProperty(AB::kPersonInstantMessageProperty);
    }
    void setSmsDictionaries(const std::vector<DictRef>& d) { setDictionaries(d, AB::kPersonInstantMessageProperty); }

    // The values joined with one blank.
    std::string phonenumbers() const { return joined(phoneArray()); }
    std::string emailaddresses() const { return joined(emailArray()); }
    std::string urls() const { return joined(urlArray()); }

    // The thumbnail (from system version 4.0; the full picture before it).
    std::optional<Image> image() const;
    // Stored as PNG; none removes the picture.
    void setImage(const std::optional<Image>& image);

private:
    RecordRef record_;

    bool store(const Value& value, ABPropertyID property);
    void setDictionaries(const std::vector<DictRef>& dictionaries, ABPropertyID property);
    static std::string joined(const ArrayRef& values);
};

}  // namespace velora::app
