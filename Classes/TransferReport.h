#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What `velora` shows of the transfer queues until the transfer screen
// exists: a file written to Documents goes to the cloud through the upload
// queue (Uploader) and comes back through the download queue (Downloader)
// under another name, and the sha256 digests of both copies are printed.
// Needs a signed-in session; runs on the main thread, whose run loop it
// pumps while it waits.
class TransferReport {
public:
    static constexpr const char* kSentName = "velora-up-and-back.bin";
    static constexpr const char* kFetchedName = "velora-up-and-back-fetched.bin";
    // Three chunks of the upload queue, the last one short.
    static constexpr std::int64_t kSentSize = 2 * 524288 + 4321;

    TransferReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // 0 when both copies are byte-identical; 1 after a failure, told on the
    // error stream.
    int run();

private:
    std::ostream& out_;
    std::ostream& err_;

    bool dropLeftovers(const std::string& sent, const std::string& fetched);
    std::optional<std::string> sendUp(const std::string& path);
    bool fetchBack(const std::string& contentID, const std::string& path);
    int fail(const std::string& why);
};

}  // namespace velora::app
