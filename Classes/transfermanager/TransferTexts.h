#pragma once

#include <cstdint>
#include <string>

#include "Classes/session/transfers/TransferTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The speed, size and failure texts of the transfer rows.
class TransferTexts {
public:
    static constexpr const char* kOutOfSpace = "磁盘已满";
    static constexpr const char* kFileGone = "文件已不存在";

    TransferTexts() = delete;

    // "%.1fB/S", or above 1024 "%.1fKB/S", above 1048576 "%.1fM/S", above
    // 1073741824 "%.1fG/S"; quotients in single precision.
    static std::string rate(float bytesPerSecond);
    // "done/total" in sizePresent's units; the bytes done are the total
    // times the progress in single precision, truncated toward zero.
    static std::string doneOfTotal(std::int64_t total, float progressed);
    // A failed row's text: why it failed where that is known, else `failed`.
    static std::string failure(TransferTask::Failure failure, const std::string& failed);
};

}  // namespace velora::app
