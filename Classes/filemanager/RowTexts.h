#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The texts the file manager's rows show for a byte count and a device
// time. Stateless; any thread.
class RowTexts {
public:
    RowTexts() = delete;

    // The leading decimal number of the text (0 for none) in whole units:
    // above 1024³ "N GB", above 1024² "N MB", above 1024 "N KB", else "N B";
    // a boundary itself falls into the lower unit.
    static std::string sizeText(const std::string& byteCount);
    // A time of more than 12 characters as "YYYY-MM-dd HH:mm:ss" (separators
    // put in at 4, 7, 10, 13 and 16, each counted after the one before);
    // shorter ones unchanged. Characters are UTF-16 units.
    static std::string timeText(const std::string& time);
};

}  // namespace velora::app
