#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "Classes/session/transfers/UploadTaskInfo_Content.h"
#include "Classes/session/transfers/UploadTaskInfo_File.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Reads the upload queue's replies: a registration (type 5000) into its task
// and files, a progress query (type 5001) into its tasks, and a file's "pgs"
// into the byte count it must be. Values of the wrong kind read as absent.
// Stateless; any thread.
class UploadReplyReader {
public:
    static constexpr const char* kResultCodeKey = "TransFerResultCode";
    static constexpr const char* kResultArrayKey = "TransferResultArray";

    UploadReplyReader() = delete;

    // Nothing when the reply names no file.
    static std::shared_ptr<UploadTaskInfo_Content> parseContentTaskInfo(const DictRef& reply);
    static std::vector<std::shared_ptr<UploadTaskInfo_File>> parseFileTaskInfo(const DictRef& reply);
    // The bytes the server holds, when "pgs" is a whole number from 0 to the
    // file's size.
    static std::optional<std::int64_t> heldBytes(const std::string& pgs, std::int64_t fileSize);
    // The reply's "TransFerResultCode" text, empty when absent.
    static std::string resultCode(const DictRef& reply);
};

}  // namespace velora::app
