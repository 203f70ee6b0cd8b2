#pragma once

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Hears the share links of OuterChainShareManagement; both optional. A
// result holds "OuterChain_UserPhoneNumber", "OuterChain_FileName" and
// "OuterChain_FileAddress" (the link).
class OuterChainShareManagementDelegate {
public:
    virtual ~OuterChainShareManagementDelegate() = default;
    // One link, always with status 0.
    virtual void setOuterChainValue(const DictRef& /*result*/, int /*status*/) {}
    // The links of a batch, once every request of it was answered.
    virtual void setOuterChainBatchValue(const ArrayRef& /*results*/) {}
};

}  // namespace velora::app
