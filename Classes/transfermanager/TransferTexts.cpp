/*
 * Turns transfer numbers and failure reasons into the short texts of the rows, without keeping any
 * state.
 */
#include "Classes/transfermanager/TransferTexts.h"

#include <cstdio>

#include "Classes/session/transfers/UpDownloaderCommon.h"

namespace velora::app {

namespace {

std::string oneDecimal(float value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", static_cast<double>(value), unit);
    return text;
}

}  // namespace

// The comparisons are strict, so a value exactly on a limit keeps the smaller unit: 1024 gives
// "1024.0B/S", while 1536 gives "1.5KB/S".
std::string TransferTexts::rate(float bytesPerSecond) {
    if (bytesPerSecond > 1073741824.0f) return oneDecimal(bytesPerSecond / 1073741824.0f, "G/S");
    if (bytesPerSecond > 1048576.0f) return oneDecimal(bytesPerSecond / 1048576.0f, "M/S");
    if (bytesPerSecond > 1024.0f) return oneDecimal(bytesPerSecond / 1024.0f, "KB/S");
    return oneDecimal(bytesPerSecond, "B/S");
}

std::string TransferTexts::doneOfTotal(std::int64_t total, float progressed) {
    // A float holds 24 significant bits, so large totals are rounded before the multiplication:
    // 16777217 bytes at progress 1 count as 16777216 done.
    const auto done = static_cast<std::int64_t>(static_cast<float>(total) * progressed);
    return UpDownloaderCommon::sizePresent(done) + "/" + UpDownloaderCommon::sizePresent(total);
}

std::string TransferTexts::failure(TransferTask::Failure failure, const std::string& failed) {
    switch (failure) {
        case TransferTask::Failure::OutOfSpace: return kOutOfSpace;
        case TransferTask::Failure::FileGone: return kFileGone;
        case TransferTask::Failure::Other: break;
    }
    return failed;
}

}  // namespace velora::app
