#pragma once

#include <any>
#include <string>

#include "Classes/Namespace.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

class CiImageCache;

// Answers of an asynchronous cache lookup, on the main thread. An empty key
// stands for a lookup that had none.
class CiImageCacheDelegate {
public:
    virtual ~CiImageCacheDelegate() = default;
    virtual void imageCacheDidFindImage(CiImageCache&, const UIImageRef& /*image*/, const std::string& /*key*/,
                                        const std::any& /*userInfo*/) {}
    virtual void imageCacheDidNotFindImageForKey(CiImageCache&, const std::string& /*key*/,
                                                 const std::any& /*userInfo*/) {}
};

}  // namespace velora::app
