#pragma once

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Receives the bytes of a finished picture download. Main thread.
class ImageDownloaderDelegate {
public:
    virtual ~ImageDownloaderDelegate() = default;
    virtual void imageDidFishLoad(const Bytes& data) = 0;
};

}  // namespace velora::app
