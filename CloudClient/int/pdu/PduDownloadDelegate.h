#pragma once

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// What PduInternalManager tells the receiver of a PDU download, on the thread
// the transport reports on (progress on its network thread). Each operation
// is optional.
class PduDownloadDelegate {
public:
    virtual ~PduDownloadDelegate() = default;

    // The response bytes, not decoded.
    virtual void downLoadPduSuccess(const Bytes&) {}
    virtual void downLoadPduDataFailed() {}
    // A fraction from 0 to 1.
    virtual void downLoadPduProgress(float) {}
};

}  // namespace velora::cloud
