/*
 * Builds an address book person from vCard text, driven by a table. VCardLines splits the text
 * into properties, rowFor finds the table row for each, and the row's action tells Reading how to
 * store the value. Single fields go straight onto the person; phones, mails, dates and the like
 * gather in multi-values that finish() puts on it at the end. Group names are handed back beside
 * the person. A Reading serves one vCard, and finish() must be its last call.
 */
#include "Classes/contacts/book/VCardPersonReader.h"

#include <algorithm>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/vcard/VCardLines.h"
#include "Classes/contacts/vcard/VCardValueScanner.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Text.h"

namespace velora::app {

namespace {

// Selects the branch in Reading::take. Rows that share an action differ in the label their entries
// get.
enum class Action { Name, Phone, Email, Url, Address, Birthday, Organization, Groups, Note, Related, QQ, MSN, Anniversary };

// A label that is the other-fax label from system version 5.0, else the work-fax label.
constexpr const char* kVersionedFaxLabel = nullptr;
// Decides both which label an unspecific fax gets and whether QQ entries are kept.
constexpr float kSystemVersionFive = 5.0f;

// A null label has two meanings: on a phone row it is kVersionedFaxLabel, which labelOf resolves
// by system version; on name, birthday, organization, groups and note rows it is simply unused.
struct Row {
    const char* prefix;
    Action action;
    const char* label;
};

// Supporting another spelling of a property takes a new row here; a new kind of value also needs
// an Action and a case in Reading::take. The first matching row wins, so two rows with the same
// name and parameters would hide the second.
const Row kRows[] = {
    {"N;CHARSET=UTF-8:", Action::Name, nullptr},
    {"TEL;IPHONE:", Action::Phone, AB::kPersonPhoneIPhoneLabel},
    {"TEL;CELL:", Action::Phone, AB::kPersonPhoneMobileLabel},
    {"TEL;CAR:", Action::Phone, AB::kOtherLabel},
    {"TEL;CELL;WORK:", Action::Phone, AB::kPersonPhoneMobileLabel},
    {"TEL;CELL;HOME:", Action::Phone, AB::kPersonPhoneMobileLabel},
    {"TEL;CELL;OTHER:", Action::Phone, AB::kPersonPhoneMobileLabel},
    {"TEL;PAGER:", Action::Phone, AB::kPersonPhonePagerLabel},
    {"TEL;VOICE:", Action::Phone, AB::kOtherLabel},
    {"TEL;VOICE;WORK:", Action::Phone, AB::kWorkLabel},
    {"TEL;VOICE;HOME:", Action::Phone, AB::kHomeLabel},
    {"TEL;VOICE;OTHER:", Action::Phone, AB::kOtherLabel},
    {"TEL;FAX;HOME:", Action::Phone, AB::kPersonPhoneHomeFAXLabel},
    {"TEL;FAX;WORK:", Action::Phone, AB::kPersonPhoneWorkFAXLabel},
    {"TEL;FAX;OTHER:", Action::Phone, kVersionedFaxLabel},
    {"TEL;FAX:", Action::Phone, kVersionedFaxLabel},
    {"EMAIL:", Action::Email, AB::kOtherLabel},
    {"EMAIL;WORK:", Action::Email, AB::kWorkLabel},
    {"EMAIL;HOME:", Action::Email, AB::kHomeLabel},
    {"EMAIL;OTHER:", Action::Email, AB::kOtherLabel},
    {"URL:", Action::Url, AB::kOtherLabel},
    {"URL;HOME:", Action::Url, AB::kHomeLabel},
    {"URL;WORK:", Action::Url, AB::kWorkLabel},
    {"URL;OTHER:", Action::Url, AB::kOtherLabel},
    {"ADR:", Action::Address, AB::kOtherLabel},
    {"ADR;WORK:", Action::Address, AB::kWorkLabel},
    {"ADR;HOME:", Action::Address, AB::kHomeLabel},
    {"ADR;OTHER:", Action::Address, AB::kOtherLabel},
    {"BDAY:", Action::Birthday, nullptr},
    {"ORG:", Action::Organization, nullptr},
    {"X-GID:", Action::Groups, nullptr},
    {"NOTE:", Action::Note, nullptr},
    {"X-CHILD:", Action::Related, AB::kPersonChildLabel},
    {"X-SPOUSE:", Action::Related, AB::kPersonSpouseLabel},
    {"X-QQ:", Action::QQ, AB::kOtherLabel},
    {"X-MSN:", Action::MSN, AB::kOtherLabel},
    {"X-ANNIV:", Action::Anniversary, AB::kPersonAnniversaryLabel},
};

// A row's property as the line layer reads it, parameters sorted.
struct RowForm {
    // Points into kRows, which has static storage, so it stays valid for the whole run.
    const Row* row;
    VCardProperty form;
};

std::vector<std::string> sorted(std::vector<std::string> parameters) {
    std::sort(parameters.begin(), parameters.end());
    return parameters;
}

// Built once, on first use, and shared by all readers afterwards; the language makes that
// initialization of a local static thread-safe.
const std::vector<RowForm>& rowForms() {
    static const std::vector<RowForm> forms = [] {
        std::vector<RowForm> all;
        for (const Row& row : kRows) {
            // The prefix goes through the same reader as the vCard itself, so both sides are
            // compared in the same form. Each prefix must yield at least one property, since
            // front() is taken without a check.
            VCardProperty form = VCardLines::read(row.prefix).front();
            form.parameters = sorted(form.parameters);
            all.push_back({&row, std::move(form)});
        }
        return all;
    }();
    return forms;
}

const Row* rowFor(const VCardProperty& property) {
    std::vector<std::string> parameters = sorted(property.parameters);
    for (const RowForm& candidate : rowForms()) {
        const VCardProperty& form = candidate.form;
        // The parameters must be the same set, not merely contain the row's: "TEL;CELL;WORK:"
        // doesn't fall back to "TEL;CELL:", and a combination without a row is skipped. Sorting
        // makes their order irrelevant, so "TEL;WORK;VOICE:" finds the "TEL;VOICE;WORK:" row. A
        // row that asks for the UTF-8 charset needs it on the property, while a row that doesn't
        // accepts either.
        if (form.name == property.name && form.parameters == parameters &&
            (!form.utf8Charset || property.utf8Charset)) {
            return candidate.row;
        }
    }
    return nullptr;
}

// One vCard being read: the person, the collections and the group names.
class Reading {
public:
    // Phones, mails, URLs and dates get their collections at once; addresses, related names and
    // messaging stay null until something needs them, which finish() uses to tell whether to set
    // them.
    explicit Reading(float systemVersion)
        : systemVersion_(systemVersion),
          person_(AddressBookRecord::createPerson()),
          phones_(MultiValue::createMutable(AB::kMultiStringPropertyType)),
          emails_(MultiValue::createMutable(AB::kMultiStringPropertyType)),
          urls_(MultiValue::createMutable(AB::kMultiStringPropertyType)),
          dates_(MultiValue::createMutable(AB::kMultiDateTimePropertyType)) {}

    void take(const Row& row, const std::string& value) {
        switch (row.action) {
            case Action::Name: name(value); break;
            // Phones alone go through labelOf, because only their rows use a null label for the
            // versioned fax.
            case Action::Phone: addItems(phones_, value, labelOf(row)); break;
            case Action::Email: addItems(emails_, value, row.label); break;
            case Action::Url: addItems(urls_, value, row.label); break;
            case Action::Related: addItems(created(related_, AB::kMultiStringPropertyType), value, row.label); break;
            case Action::Address:
                // The address items are passed on as split, without the unescape that the other
                // lists apply here.
                AddrBook::addOneAddr(VCardValueScanner::splitList(value), addresses_, row.label);
                break;
            case Action::Birthday: birthday(value); break;
            case Action::Organization: organization(value); break;
            case Action::Groups: groups(value); break;
            // A note is one text, not a list, so it is unescaped whole without being split.
            case Action::Note: set(AB::kPersonNoteProperty, VCardValueScanner::unescape(value)); break;
            case Action::QQ:
                // Below system version 5.0 a QQ property is dropped, while MSN is taken on every
                // version.
                if (systemVersion_ >= kSystemVersionFive) addMessaging(value, AB::kPersonInstantMessageServiceQQ);
                break;
            case Action::MSN: addMessaging(value, AB::kPersonInstantMessageServiceMSN); break;
            case Action::Anniversary: anniversaries(value, row.label); break;
        }
    }

    // Puts the collections on the person. Dates, phones, mails and URLs are set even when they are
    // empty; the three made on demand are set only when they exist. The group names are moved out,
    // so a second call would not return them again.
    VCardPersonReader::Result finish() {
        set(AB::kPersonDateProperty, dates_);
        if (related_) set(AB::kPersonRelatedNamesProperty, related_);
        if (messaging_) set(AB::kPersonInstantMessageProperty, messaging_);
        set(AB::kPersonPhoneProperty, phones_);
        set(AB::kPersonEmailProperty, emails_);
        set(AB::kPersonURLProperty, urls_);
        if (addresses_) set(AB::kPersonAddressProperty, addresses_);
        return {person_, std::move(groupNames_)};
    }

private:
    float systemVersion_;
    RecordRef person_;
    MultiValueRef phones_;
    MultiValueRef emails_;
    MultiValueRef urls_;
    MultiValueRef dates_;
    MultiValueRef addresses_;
    MultiValueRef related_;
    // Holds both QQ and MSN entries, told apart by the service in each entry.
    MultiValueRef messaging_;
    std::vector<std::string> groupNames_;
    DateFormatter dateFormat_{"yyyy-MM-dd"};

    const char* labelOf(const Row& row) const {
        if (row.label != kVersionedFaxLabel) return row.label;
        return systemVersion_ >= kSystemVersionFive ? AB::kPersonPhoneOtherFAXLabel : AB::kPersonPhoneWorkFAXLabel;
    }

    // Returns the member itself by reference, so entries added through the result land in the
    // collection that finish() sets. The type counts only on the first call.
    static MultiValueRef& created(MultiValueRef& values, ABPropertyType type) {
        if (!values) values = MultiValue::createMutable(type);
        return values;
    }

    void set(ABPropertyID property, Value value) { person_->setValue(property, value); }

    // A component that is present and not empty.
    void setComponent(const std::vector<std::string>& components, std::size_t index, ABPropertyID property) {
        // Short values are allowed: a missing or empty component leaves its property unset instead
        // of storing an empty text.
        if (index < components.size() && !components[index].empty()) set(property, components[index]);
    }

    static void addItems(const MultiValueRef& values, const std::string& value, const char* label) {
        // The list is split before its items are unescaped; in the other order, characters
        // released by unescaping could pass for separators.
        for (const std::string& item : VCardValueScanner::splitList(value))
            values->addValueAndLabel(VCardValueScanner::unescape(item), std::string(label));
    }

    // ";family;middle;given;nickname;prefix;suffix"; a value without ";" is the given name.
    void name(const std::string& value) {
        if (value.empty()) return;
        // ";Li;;Wei" gives last name "Li" at index 1 and first name "Wei" at index 3; index 0 is
        // empty in this layout.
        auto parts = VCardValueScanner::splitComponents(value);
        auto has = [&](std::size_t index) { return index < parts.size() && !parts[index].empty(); };
        setComponent(parts, 1, AB::kPersonLastNameProperty);
        setComponent(parts, 2, AB::kPersonMiddleNameProperty);
        if (has(3)) {
            set(AB::kPersonFirstNameProperty, parts[3]);
        } else if (!has(1) && !has(2)) {
            // Index 0 is used only when family, middle and given are all missing, as in the plain
            // value "Wei". With ";Li" the family name is there, so no first name is set.
            setComponent(parts, 0, AB::kPersonFirstNameProperty);
        }
        setComponent(parts, 4, AB::kPersonNicknameProperty);
        setComponent(parts, 5, AB::kPersonPrefixProperty);
        setComponent(parts, 6, AB::kPersonSuffixProperty);
    }

    void birthday(const std::string& value) {
        // A person has one birthday, so just the first list item counts. A text that doesn't parse
        // as a date leaves the property unset.
        auto item = VCardValueScanner::unescape(VCardValueScanner::splitList(value).front());
        if (auto date = dateFormat_.dateFromString(item)) set(AB::kPersonBirthdayProperty, *date);
    }

    void organization(const std::string& value) {
        // Takes the first list item and reads it by position: "Firm;Sales;Clerk" gives
        // organization, department and job title.
        auto parts = VCardValueScanner::splitComponents(VCardValueScanner::splitList(value).front());
        setComponent(parts, 0, AB::kPersonOrganizationProperty);
        setComponent(parts, 1, AB::kPersonDepartmentProperty);
        setComponent(parts, 2, AB::kPersonJobTitleProperty);
    }

    void groups(const std::string& value) {
        // An empty value names no group, so it must not add an empty name to the result.
        if (value.empty()) return;
        for (const std::string& item : VCardValueScanner::splitList(value))
            groupNames_.push_back(VCardValueScanner::unescape(item));
    }

    void addMessaging(const std::string& value, const char* service) {
        MultiValueRef& entries = created(messaging_, AB::kMultiDictionaryPropertyType);
        for (const std::string& item : VCardValueScanner::splitList(value)) {
            auto entry = Dict::make({{AB::kPersonInstantMessageServiceKey, service},
                                     {AB::kPersonInstantMessageUsernameKey, VCardValueScanner::unescape(item)}});
            // Each account becomes a dictionary of service and user name under the "other" label,
            // whichever service it belongs to.
            entries->addValueAndLabel(entry, std::string(AB::kOtherLabel));
        }
    }

    void anniversaries(const std::string& value, const char* label) {
        // Unlike the birthday, every item is considered; one that isn't a date is left out and the
        // rest are still added.
        for (const std::string& item : VCardValueScanner::splitList(value))
            if (auto date = dateFormat_.dateFromString(VCardValueScanner::unescape(item)))
                dates_->addValueAndLabel(*date, std::string(label));
    }
};

}  // namespace

std::optional<VCardPersonReader::Result> VCardPersonReader::read(std::string_view vcard) const {
    Reading reading(systemVersion_);
    for (const VCardProperty& property : VCardLines::read(vcard)) {
        const Row* row = rowFor(property);
        if (!row) continue;
        // Checked only for properties that have a row, so bad bytes in an ignored property do no
        // harm. One bad value in a known property gives up the whole vCard, and the partly filled
        // person is dropped with the Reading.
        if (!Text::isValidUtf8(property.value)) return std::nullopt;
        reading.take(*row, property.value);
    }
    // A vCard without any known property still gives a result: a person with empty collections and
    // no group names.
    return reading.finish();
}

const std::vector<ABPropertyID>& VCardPersonReader::properties() {
    // These are the properties that Reading can set, including those filled through finish(). Code
    // that stores a further property there needs it listed here too, or the two fall out of step.
    static const std::vector<ABPropertyID> all = {
        AB::kPersonFirstNameProperty,     AB::kPersonLastNameProperty,     AB::kPersonMiddleNameProperty,
        AB::kPersonNicknameProperty,      AB::kPersonPrefixProperty,       AB::kPersonSuffixProperty,
        AB::kPersonOrganizationProperty,  AB::kPersonDepartmentProperty,   AB::kPersonJobTitleProperty,
        AB::kPersonBirthdayProperty,      AB::kPersonNoteProperty,         AB::kPersonDateProperty,
        AB::kPersonRelatedNamesProperty,  AB::kPersonInstantMessageProperty, AB::kPersonPhoneProperty,
        AB::kPersonEmailProperty,         AB::kPersonURLProperty,          AB::kPersonAddressProperty,
    };
    return all;
}

}  // namespace velora::app
