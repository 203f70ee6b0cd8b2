#pragma once

#include <string>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A file-transfer handler, registered per file id or upload-task id.
// Completion (kTransferDone, or a failure: kTransferFailed, or
// kTransferOutOfSpace when a download could not be written for want of
// room) comes on the main thread; progress (a fraction from 0 to 1) on the
// transport's network thread.
class ITransferProtocol {
public:
    static constexpr int kTransferDone = 0;
    static constexpr int kTransferFailed = -1;
    static constexpr int kTransferOutOfSpace = -2;

    virtual ~ITransferProtocol() = default;
    virtual void fileReponse(const std::string& /*fileID*/, int /*status*/) {}
    virtual void fileProgress(const std::string& /*fileID*/, float /*progress*/) {}
};

}  // namespace velora::cloud
