/*
 * Files a name under a letter by table lookup and orders two contacts by display name.
 */
#include "Classes/contacts/book/PinyinInitialLookup.h"

#include "Classes/contacts/book/BookContact.h"
#include "platform/foundation/Collator.h"

namespace velora::app {

signed char hanziInitialLetter(char16_t unit) {
    if (unit >= PinyinInitials::kFirst && unit <= PinyinInitials::kLast) {
        return static_cast<signed char>(kHanziInitialTable[unit - PinyinInitials::kFirst]);
    }
    // U+0041 gives 'A' itself; a low byte above 0x7F comes out negative, so U+00E9 gives -23.
    return static_cast<signed char>(unit & 0xFF);
}

int contactNameCompare(const BookContact& first, const BookContact& second, std::intptr_t context) {
    int order = Collator::localizedCompare(first.contactName(), second.contactName());
    return context != 0 ? -order : order;
}

}  // namespace velora::app
