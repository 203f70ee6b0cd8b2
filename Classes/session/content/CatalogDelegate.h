#pragma once

#include <memory>

#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

class CloudCatalog;

// What CatalogRequest tells its delegate, on the main thread; every
// operation is optional.
class CatalogDelegate {
public:
    virtual ~CatalogDelegate() = default;

    // A result list and the type it answers (2005 for a delete).
    virtual void setCatalogValue(const ArrayRef& /*values*/, int /*type*/) {}
    // The folder tree of a whole-catalog reply, or null.
    virtual void setCloudCatalog(const std::shared_ptr<CloudCatalog>& /*root*/) {}
};

}  // namespace velora::app
