#pragma once

#include <cstdint>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The speed and size texts of the transfer rows.
class TransferTexts {
public:
    TransferTexts() = delete;

    // "%.1fB/S", or above 1024 "%.1fKB/S", above 1048576 "%.1fM/S", above
    // 1073741824 "%.1fG/S"; quotients in single precision.
    static std::string rate(float bytesPerSecond);
    // "done/total" in sizePresent's units; the bytes done are the total
    // times the progress in single precision, truncated toward zero.
    static std::string doneOfTotal(std::int64_t total, float progressed);
};

}  // namespace velora::app
