#pragma once

#include <string>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A file-transfer handler, registered per file id or upload-task id.
// Completion (0 done, -1 failed) comes on the main thread; progress (a
// fraction from 0 to 1) on the transport's network thread.
class ITransferProtocol {
public:
    virtual ~ITransferProtocol() = default;
    virtual void fileReponse(const std::string& /*fileID*/, int /*status*/) {}
    virtual void fileProgress(const std::string& /*fileID*/, float /*progress*/) {}
};

}  // namespace velora::cloud
