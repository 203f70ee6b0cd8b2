#pragma once

#include <cstdint>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// One person of a device book as a sync request carries it: the device's
// record id and the vCard text from "BEGIN:VCARD" through "END:VCARD\n".
struct DevicePerson {
    std::int64_t localID = 0;
    std::string vcard;
};

}  // namespace velora::testserver
