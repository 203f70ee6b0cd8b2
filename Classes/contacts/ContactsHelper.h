#pragma once

#include <cstdint>

#include "Classes/Namespace.h"

namespace velora::app {

// The person count the contacts screen shows (0 while the book cannot be
// opened). Any thread; waits while another thread holds the address-book
// bracket.
class ContactsHelper {
public:
    ContactsHelper() = delete;

    static std::int32_t getAllPersonCount();
};

}  // namespace velora::app
