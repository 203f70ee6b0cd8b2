#pragma once

#include <cstdint>

#include "Classes/Namespace.h"
#include "platform/foundation/Error.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

class CiWebImageDownloader;

// What one image download reports, on the main thread.
class CiWebImageDownloaderDelegate {
public:
    virtual ~CiWebImageDownloaderDelegate() = default;
    // -1 when the reply gives no length.
    virtual void imageDownloaderDidReceiveRspWithContentLength(CiWebImageDownloader&, std::int64_t /*length*/) {}
    virtual void imageDownloaderDidReceiveDataWithByteLength(CiWebImageDownloader&, std::int64_t /*length*/) {}
    virtual void imageDownloaderDidFinish(CiWebImageDownloader&) {}
    // Null when the bytes do not decode.
    virtual void imageDownloaderDidFinishWithImage(CiWebImageDownloader&, const UIImageRef& /*image*/) {}
    virtual void imageDownloaderDidFailWithError(CiWebImageDownloader&, const ErrorRef& /*error*/) {}
};

}  // namespace velora::app
