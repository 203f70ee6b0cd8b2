#pragma once

#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What ContentRequest tells its delegate, on the main thread; every
// operation is optional.
class ContentDelegate {
public:
    virtual ~ContentDelegate() = default;

    // A content list (ContentModel objects; empty when the reply had none)
    // and the reply's status.
    virtual void setContentValue(const ArrayRef& /*contents*/, int /*status*/) {}
    // The share-link reply's "RequestContentIdArray" and its status.
    virtual void setOutLineValue(const Value& /*links*/, int /*status*/) {}
    // A content list request that the adapter answered itself (server busy,
    // sign-in expired) and for which setContentValue will not come, so a
    // screen waiting for the list can give its touches and overlay back.
    virtual void contentRequestEndedWithoutValue(int /*status*/) {}
};

}  // namespace velora::app
