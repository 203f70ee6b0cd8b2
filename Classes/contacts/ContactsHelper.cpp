/*
 * Counts the persons in the shared address book.
 */
#include "Classes/contacts/ContactsHelper.h"

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/GlobalDataManager.h"

namespace velora::app {

std::int32_t ContactsHelper::getAllPersonCount() {
    // Taken before the book is fetched and held until the count has been read, by the scope's
    // lifetime.
    ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
    auto book = AddrBook::sharedAddrBook().addressBook();
    return book ? static_cast<std::int32_t>(book->personCount()) : 0;
}

}  // namespace velora::app
