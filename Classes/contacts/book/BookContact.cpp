/*
 * Wraps one address-book person record and turns its properties into plain strings, dates, arrays,
 * dictionaries and images, and back again. Reads copy a value out of the record and answer none
 * when it is missing or of another type. The string, date and multi-value setters meet in store(),
 * which sets or removes the property and logs a refusal. Those setters change only the record in
 * memory; removing the person is the one operation here that also saves the book. Looking a person
 * up by id and removing one go through the shared AddrBook handle inside the address-book bracket,
 * while the other methods take no lock themselves.
 */
#include "Classes/contacts/book/BookContact.h"

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/contacts/book/ToolSet.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngCodec.h"

namespace velora::app {

namespace {

struct PropertyName {
    ABPropertyID property;
    const char* name;
};

// Searched from the top by propertyString(), so an id needs one entry and the order carries no
// meaning. propertyIsMultivalue() reads a separate list, so adding a name here does not change how
// a property is classified.
constexpr PropertyName kPropertyNames[] = {
    {AB::kPersonFirstNameProperty, "First Name"},
    {AB::kPersonLastNameProperty, "Last Name"},
    {AB::kPersonMiddleNameProperty, "Middle Name"},
    {AB::kPersonPrefixProperty, "Prefix"},
    {AB::kPersonSuffixProperty, "Suffix"},
    {AB::kPersonNicknameProperty, "Nickname"},
    {AB::kPersonFirstNamePhoneticProperty, "Phonetic First Name"},
    {AB::kPersonLastNamePhoneticProperty, "Phonetic Last Name"},
    {AB::kPersonMiddleNamePhoneticProperty, "Phonetic Middle Name"},
    {AB::kPersonOrganizationProperty, "Organization"},
    {AB::kPersonJobTitleProperty, "Job Title"},
    {AB::kPersonDepartmentProperty, "Department"},
    {AB::kPersonEmailProperty, "Email"},
    {AB::kPersonBirthdayProperty, "Birthday"},
    {AB::kPersonNoteProperty, "Note"},
    {AB::kPersonCreationDateProperty, "Creation Date"},
    {AB::kPersonModificationDateProperty, "Modification Date"},
    {AB::kPersonAddressProperty, "Address"},
    {AB::kPersonDateProperty, "Date"},
    {AB::kPersonKindProperty, "Kind"},
    {AB::kPersonPhoneProperty, "Phone"},
    {AB::kPersonInstantMessageProperty, "Instant Message"},
    {AB::kPersonURLProperty, "URL"},
    {AB::kPersonRelatedNamesProperty, "Related Name"},
};

// The single-value properties; every other id counts as multi-valued.
constexpr ABPropertyID kSingleValueProperties[] = {
    AB::kPersonFirstNameProperty,    AB::kPersonLastNameProperty,          AB::kPersonMiddleNameProperty,
    AB::kPersonPrefixProperty,       AB::kPersonSuffixProperty,            AB::kPersonNicknameProperty,
    AB::kPersonFirstNamePhoneticProperty, AB::kPersonLastNamePhoneticProperty,
    AB::kPersonMiddleNamePhoneticProperty, AB::kPersonOrganizationProperty, AB::kPersonJobTitleProperty,
    AB::kPersonDepartmentProperty,   AB::kPersonBirthdayProperty,          AB::kPersonNoteProperty,
    AB::kPersonCreationDateProperty, AB::kPersonModificationDateProperty,
};

constexpr float kThumbnailVersion = 4.0f;

// Accepts a null error and then logs an empty description. setImage() depends on this, because a
// failed PNG encoding leaves no ErrorRef behind.
void logError(const ErrorRef& error) {
    ConsoleLog::write(format("Error: %@", error ? error->localizedDescription() : std::string()));
}

// Only an absent value is skipped; a given but empty string is still written under its key, so the
// dictionary keeps the difference between the two.
void setIfGiven(Dict& dict, const char* key, const std::optional<std::string>& value) {
    if (value) dict.set(key, *value);
}

// A present, non-empty text.
bool has(const std::optional<std::string>& text) { return text && !text->empty(); }

// A null record gives a null result, which callers treat as a property without entries.
MultiValueRef multiValueOf(const RecordRef& record, ABPropertyID property) {
    return record ? record->copyValue(property).objectAs<MultiValue>() : nullptr;
}

}  // namespace

BookContactRef BookContact::contactWithRecord(RecordRef record) { return std::make_shared<BookContact>(std::move(record)); }

// The bracket covers opening the shared handle and the lookup, and ends on return. None comes back
// both when the book cannot be opened and when no person has that id, so the wrapper is never
// built around a null record here.
BookContactRef BookContact::contactWithRecordID(ABRecordID recordID) {
    ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
    auto book = AddrBook::sharedAddrBook().addressBook();
    RecordRef person = book ? book->personWithRecordID(recordID) : nullptr;
    return person ? contactWithRecord(std::move(person)) : nullptr;
}

// The new person is only created, not added to the shared book or saved.
BookContactRef BookContact::contact() { return contactWithRecord(AddressBookRecord::createPerson()); }

std::string BookContact::localizedPropertyName(ABPropertyID property) { return propertyString(property).value_or(""); }

ABPropertyType BookContact::propertyType(ABPropertyID property) { return AB::propertyType(AB::kPersonType, property); }

std::string BookContact::propertyTypeString(ABPropertyID property) {
    switch (propertyType(property)) {
        case AB::kStringPropertyType: return "String";
        case AB::kIntegerPropertyType: return "Integer";
        case AB::kRealPropertyType: return "Float";
        case AB::kDateTimePropertyType: return "Date";
        case AB::kDictionaryPropertyType: return "Dictionary";
        case AB::kMultiStringPropertyType: return "Multi String";
        case AB::kMultiIntegerPropertyType: return "Multi Integer";
        case AB::kMultiRealPropertyType: return "Multi Float";
        case AB::kMultiDateTimePropertyType: return "Multi Date";
        case AB::kMultiDictionaryPropertyType: return "Multi Dictionary";
        default: return "Invalid Property";
    }
}

// An id without a table entry gives none here, while localizedPropertyName() turns that into an
// empty string.
std::optional<std::string> BookContact::propertyString(ABPropertyID property) {
    for (const PropertyName& entry : kPropertyNames)
        if (entry.property == property) return entry.name;
    return std::nullopt;
}

bool BookContact::propertyIsMultivalue(ABPropertyID property) {
    for (ABPropertyID single : kSingleValueProperties)
        if (single == property) return false;
    return true;
}

// Answers none instead of an empty array, so after a null check the caller can take the first
// element. Labels are dropped; labelsForProperty() walks the same entries in the same order, so
// index i there belongs to value i here as long as the record is unchanged.
ArrayRef BookContact::arrayForProperty(ABPropertyID property, const RecordRef& record) {
    MultiValueRef values = multiValueOf(record, property);
    if (!values || values->count() == 0) return nullptr;
    auto array = Array::make();
    for (const MultiValue::Entry& entry : values->entries()) array->push(entry.value);
    return array;
}

Value BookContact::objectForProperty(ABPropertyID property, const RecordRef& record) {
    return record ? record->copyValue(property) : Value();
}

// Builds the value and label pair that createMultiValueFromArray() reads back under the same two
// keys. An empty value leaves its key out.
DictRef BookContact::dictionaryWithValue(const Value& value, const std::optional<std::string>& label) {
    auto dict = Dict::make();
    if (value) dict->set(kValueKey, value);
    setIfGiven(*dict, kLabelKey, label);
    return dict;
}

DictRef BookContact::addressWithStreet(const std::optional<std::string>& street,
                                       const std::optional<std::string>& city,
                                       const std::optional<std::string>& state, const std::optional<std::string>& zip,
                                       const std::optional<std::string>& country,
                                       const std::optional<std::string>& countryCode) {
    auto address = Dict::make();
    setIfGiven(*address, AB::kPersonAddressStreetKey, street);
    setIfGiven(*address, AB::kPersonAddressCityKey, city);
    setIfGiven(*address, AB::kPersonAddressStateKey, state);
    setIfGiven(*address, AB::kPersonAddressZIPKey, zip);
    setIfGiven(*address, AB::kPersonAddressCountryKey, country);
    setIfGiven(*address, AB::kPersonAddressCountryCodeKey, countryCode);
    return address;
}

DictRef BookContact::smsWithService(const std::optional<std::string>& service, const std::optional<std::string>& user) {
    auto sms = Dict::make();
    setIfGiven(*sms, AB::kPersonInstantMessageServiceKey, service);
    setIfGiven(*sms, AB::kPersonInstantMessageUsernameKey, user);
    return sms;
}

// Every dictionary must be non-null, as each is dereferenced unchecked. Entry order is kept, and a
// label that is missing or not a string is passed on as none.
MultiValueRef BookContact::createMultiValueFromArray(const std::vector<DictRef>& dictionaries, ABPropertyType type) {
    MultiValueRef values = MultiValue::createMutable(type);
    if (!values) return nullptr;
    for (const DictRef& dict : dictionaries) {
        Value label = dict->get(kLabelKey);
        values->addValueAndLabel(dict->get(kValueKey),
                                 label.isString() ? std::optional<std::string>(label.string()) : std::nullopt);
    }
    return values;
}

std::string BookContact::contactName() const {
    auto first = firstname();
    auto last = lastname();
    std::string name;
    // Only a non-empty first or last name opens this branch. A person with just a nickname or an
    // organization therefore falls through to the first phone number, and to kNoName when there
    // are no phones.
    if (has(first) || has(last)) {
        auto prefixText = prefix();
        auto nick = nickname();
        auto suffixText = suffix();
        if (has(prefixText)) name += *prefixText + " ";
        // The last name goes before the first with no space between: prefix "Dr", last "Li" and
        // first "An" build "Dr LiAn" plus trailing spaces, which the final trim removes.
        if (has(last)) name += *last;
        if (has(nick)) name += "\"" + *nick + "\" ";
        if (has(first)) name += *first + " ";
        name += has(suffixText) && !name.empty() ? ", " + *suffixText + " " : std::string(" ");
    } else if (ArrayRef phones = phoneArray()) {
        name = ToolSet::filterPhoneNumber(phones->get(0).stringValue());
    } else {
        name = kNoName;
    }
    return Text::trimWhitespaceAndNewlines(name);
}

// Two wrappers are equal when they share the record object or when the ids match; the contents are
// not compared.
bool BookContact::isEqual(const BookContact& other) const {
    return record_ == other.record_ || recordID() == other.recordID();
}

// A value of another type counts as missing. record_ is used without a null check, so the wrapper
// must hold a record, unlike the static readers that take a record and accept null.
std::optional<std::string> BookContact::getRecordString(ABPropertyID property) const {
    Value value = record_->copyValue(property);
    return value.isString() ? std::optional<std::string>(value.string()) : std::nullopt;
}

std::optional<Date> BookContact::getRecordDate(ABPropertyID property) const {
    Value value = record_->copyValue(property);
    return value.type() == Value::Type::Date ? std::optional<Date>(value.date()) : std::nullopt;
}

std::vector<std::string> BookContact::labelsForProperty(ABPropertyID property) const {
    std::vector<std::string> labels;
    if (MultiValueRef values = multiValueOf(record_, property))
        for (const MultiValue::Entry& entry : values->entries()) labels.push_back(entry.label.value_or(""));
    return labels;
}

// An entry without a label gets an empty one, so passing the result to setDictionaries() hands the
// label back as "" and not as none.
std::vector<DictRef> BookContact::dictionaryArrayForProperty(ABPropertyID property) const {
    std::vector<DictRef> dictionaries;
    if (MultiValueRef values = multiValueOf(record_, property))
        for (const MultiValue::Entry& entry : values->entries())
            dictionaries.push_back(dictionaryWithValue(entry.value, entry.label.value_or("")));
    return dictionaries;
}

bool BookContact::setString(const std::optional<std::string>& value, ABPropertyID property) {
    return store(value ? Value(*value) : Value(), property);
}

bool BookContact::setDate(const std::optional<Date>& value, ABPropertyID property) {
    return store(value ? Value(*value) : Value(), property);
}

bool BookContact::setMulti(const MultiValueRef& value, ABPropertyID property) {
    return store(value ? Value(value) : Value(), property);
}

// An empty value means removal, which is how the setters clear a property when given none. A
// refusal is logged here and also returned, so callers need not log it again.
bool BookContact::store(const Value& value, ABPropertyID property) {
    ErrorRef error;
    bool stored = value ? record_->setValue(property, value, &error) : record_->removeValue(property, &error);
    if (!stored) logError(error);
    return stored;
}

// Replaces the whole list of the property, using the type that belongs to its id. An empty vector
// stores a multi-value without entries; only when createMultiValueFromArray() gives none is the
// property removed. The result is dropped, so a failure shows only in the log.
void BookContact::setDictionaries(const std::vector<DictRef>& dictionaries, ABPropertyID property) {
    setMulti(createMultiValueFromArray(dictionaries, propertyType(property)), property);
}

// The bracket is held across both removal and save, so no other user of the shared handle comes
// between them. The chain stops at the first failure: a refused removal is not followed by a save,
// and when the book cannot be opened, false comes back with `error` untouched.
bool BookContact::removeSelfFromAddressBook(ErrorRef* error) {
    ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
    auto book = AddrBook::sharedAddrBook().addressBook();
    return book && book->removeRecord(record_, error) && book->save(error);
}

std::string BookContact::joined(const ArrayRef& values) {
    std::string text;
    if (!values) return text;
    for (const Value& value : *values) {
        // The separator depends on the text so far, not on the next value: "", "a", "", "b" gives
        // "a", two spaces and "b", with nothing in front.
        if (!text.empty()) text += " ";
        text += value.stringValue();
    }
    return text;
}

std::optional<Image> BookContact::image() const {
    if (!record_->hasImageData()) return std::nullopt;
    float version = Value(Device::current().systemVersion()).floatValue();
    // System versions below kThumbnailVersion get the original picture, 4.0 and later the
    // thumbnail; 3.1 reads the original, for example.
    auto format = version < kThumbnailVersion ? AB::kPersonImageFormatOriginalSize : AB::kPersonImageFormatThumbnail;
    auto data = record_->copyImageData(format);
    if (!data) return std::nullopt;
    ImageResult decoded = ImageDecoder::decode(*data);
    if (!decoded) logError(decoded.error);
    return decoded.image;
}

// No image means removing the stored one, and that is skipped without an error when the record has
// none. If the encoding fails, setImageData() is not called and the existing picture stays.
void BookContact::setImage(const std::optional<Image>& image) {
    ErrorRef error;
    bool done = true;
    if (image) {
        auto png = PngCodec::encode(*image);
        done = png && record_->setImageData(std::move(*png), &error);
    } else if (record_->hasImageData()) {
        done = record_->removeImageData(&error);
    }
    if (!done) logError(error);
}

}  // namespace velora::app
