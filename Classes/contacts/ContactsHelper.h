#pragma once

#include <cstdint>

#include "Classes/Namespace.h"

namespace velora::app {

// The person count the contacts screen shows. Any thread; waits while
// another thread holds the address-book bracket.
class ContactsHelper {
public:
    ContactsHelper() = delete;

    static std::int32_t getAllPersonCount();
};

}  // namespace velora::app
