#include "Classes/contacts/ContactsHelper.h"

#include "Classes/contacts/AddrBook.h"
#include "Classes/contacts/GlobalDataManager.h"

namespace velora::app {

std::int32_t ContactsHelper::getAllPersonCount() {
    ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
    return static_cast<std::int32_t>(AddrBook::sharedAddrBook().addressBook()->personCount());
}

}  // namespace velora::app
