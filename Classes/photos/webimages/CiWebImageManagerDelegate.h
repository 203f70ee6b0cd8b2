#pragma once

#include <cstdint>

#include "Classes/Namespace.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

class CiWebImageManager;

// What a view waiting for an image hears from the loader, on the main thread.
class CiWebImageManagerDelegate {
public:
    virtual ~CiWebImageManagerDelegate() = default;
    virtual void webImageManagerDidReceiveRspWithContentLength(CiWebImageManager&, std::int64_t /*length*/) {}
    virtual void webImageManagerDidReceiveDataWithByteLength(CiWebImageManager&, std::int64_t /*length*/) {}
    virtual void webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& /*image*/) {}
};

}  // namespace velora::app
