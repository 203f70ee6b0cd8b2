#pragma once

#include <cstdint>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What the contact-sync server hands out at the first step of a sync.
struct InitData {
    std::string session;
    std::string uuid;
    std::uint8_t enableSync = 0;
};

}  // namespace velora::app
