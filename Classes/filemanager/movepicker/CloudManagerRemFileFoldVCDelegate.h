#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class CloudManagerRemFileFoldVC;

// What the move picker reports to its owner; every message optional.
class CloudManagerRemFileFoldVCDelegate {
public:
    virtual ~CloudManagerRemFileFoldVCDelegate() = default;
    // The move ended (its reply came, success or failure) or nothing needed
    // moving: the owner closes the picker.
    virtual void CloudManagerRemFileFoldVCDelegateClickRemoveHere(CloudManagerRemFileFoldVC&) {}
    virtual void CloudManagerRemFileFoldVCDelegateClickCancel(CloudManagerRemFileFoldVC&) {}
};

}  // namespace velora::app
