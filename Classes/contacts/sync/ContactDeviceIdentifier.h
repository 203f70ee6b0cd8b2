#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The device's identifier on the contact-sync server's "imei=" line: a
// random UUID made the first time a data folder asks and kept in its Library
// folder, never a hardware serial; a kept file that holds anything else is
// set aside as "<file>.damaged", saying so on the console, and replaced.
// Any thread.
class ContactDeviceIdentifier {
public:
    static constexpr const char* kFileName = "ContactDeviceIdentifier";

    ContactDeviceIdentifier() = delete;

    static std::string uniqueIdentifier();
};

}  // namespace velora::app
