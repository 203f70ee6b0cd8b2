#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/stores/AddressBookConstants.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One entry of a contact list: display name, address-book record id and
// phone numbers. Built by BookContactsManager::convertToContactPeople; the
// pinyin, range and dial fields are kept for the list screens and filled by
// none. A plain record; not thread-safe.
class contactpeople {
public:
    std::string Name;
    ABRecordID LocalID = AB::kInvalidRecordID;
    std::optional<std::vector<std::string>> cellsArray;
    std::string Py;
    std::vector<std::string> Range;
    std::string ascallStr;
    std::int32_t tag = 0;
    std::int32_t dialCount = 0;

    // The first phone number, or "" without any.
    std::string Cell() const;
    // 1 with at least one phone number, else 0.
    std::int32_t cellType() const;
    // The 1-based position of the first equal phone number, or -1.
    int hasCell(const std::string& number) const;
    // The text without " ", "-", "(" and ")".
    static std::string replaceString(const std::string& text);
};

// The contacts-people cache by record id (GlobalDataManager::ContactsPeople).
using ContactsPeopleMap = std::map<ABRecordID, std::shared_ptr<contactpeople>>;

}  // namespace velora::app
