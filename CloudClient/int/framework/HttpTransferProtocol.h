#pragma once

#include <string>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// Where the HTTP request manager reports file transfers by transfer id:
// progress on the network thread, the end (a completion state of
// ITransferProtocol) on the main thread.
class HttpTransferProtocol {
public:
    virtual ~HttpTransferProtocol() = default;
    virtual void httpFileProgress(const std::string& transferID, float progress) = 0;
    virtual void httpFileReponse(const std::string& transferID, int status) = 0;
};

}  // namespace velora::cloud
