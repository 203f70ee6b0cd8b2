#pragma once

#include <cstdint>

#include "platform/foundation/PinyinInitials.h"
#include "Classes/Namespace.h"

namespace velora::app {

class BookContact;

// The pinyin initial of every ideograph from U+4E00 to U+9FA5, generated at
// build time (entry k for U+4E00 + k).
inline constexpr const char (&kHanziInitialTable)[PinyinInitials::kCount + 1] = PinyinInitials::kTable;

// The table's lower-case letter for a UTF-16 code unit from U+4E00 to U+9FA5;
// the unit's low 8 bits for any other. Thread-safe.
signed char hanziInitialLetter(char16_t unit);

// The platform's localized comparison (negative, zero or positive) of the two
// contacts' display names; a non-zero context reverses the order. The sort
// function of the sectioned contact lists. Thread-safe.
int contactNameCompare(const BookContact& first, const BookContact& second, std::intptr_t context);

}  // namespace velora::app
