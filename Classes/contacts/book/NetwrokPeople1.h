#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/contacts/book/BookContactsManager.h"
#include "platform/foundation/Value.h"
#include "platform/stores/AddressBookConstants.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A postal address by the platform's address keys (AB::kPersonAddress...Key).
using AddressDict = std::map<std::string, std::string>;

// One person of the device book as the contact sync sends it, and its vCard
// 2.1 text in the program's own layout: N is ";family;middle;given;nickname;
// prefix;suffix" (nameStr holds it with each component escaped), ADR items are
// "country;state;city;street;postal code", list values are items joined with
// "\/", and groups go in X-GID. A list field is absent until its first entry.
// A plain record; not thread-safe.
class NetwrokPeople1 {
public:
    using Texts = std::optional<std::vector<std::string>>;
    using Addresses = std::optional<std::vector<AddressDict>>;

    ABRecordID LocalID = AB::kInvalidRecordID;
    std::optional<Date> bdayStr;
    std::optional<std::string> nameStr;
    Texts iphones;
    Texts moibles;
    Texts pagers;
    Texts workTells;
    Texts homeTells;
    Texts otherTells;
    Texts workFaxs;
    Texts homeFaxs;
    Texts otherFaxs;
    Texts workEmails;
    Texts homeEmails;
    Texts otherEmails;
    Texts workUrls;
    Texts homeUrls;
    Texts otherUrls;
    Addresses workAddrs;
    Addresses homeAddrs;
    Addresses otherAddrs;
    std::optional<std::string> companyStr;
    std::optional<std::string> department;
    std::optional<std::string> posStr;
    std::optional<std::string> note;
    std::optional<std::vector<Date>> annivs;
    std::optional<std::string> child;
    std::optional<std::string> spouse;
    Texts qq;
    Texts msn;

    // The vCard, from "BEGIN:VCARD\n" to "END:VCARD\n"; the maps give the
    // person's groups (BookContactsManager::dicGroupsContainContactsWithAddressBook).
    std::string tovCardString_N(const GroupMembersMap& groupMembers, const GroupNamesMap& groupNames) const;
    // The prefix, the items as a list value, "\n" (quoted-printable when needed).
    static std::string addOneItem(std::string_view prefix, const std::vector<std::string>& items);
    static std::string addOneAddr(std::string_view prefix, const std::vector<AddressDict>& addresses);

    bool operator==(const NetwrokPeople1&) const = default;
};

}  // namespace velora::app
