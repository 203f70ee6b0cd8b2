#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

class CloudManagerRemFileFoldV;

// What a level of the move picker reports to its controller; every message
// optional.
class CloudManagerRemFileFoldVDelegate {
public:
    virtual ~CloudManagerRemFileFoldVDelegate() = default;
    // A folder row was tapped; `foldPath` is the id path of that sub-folder.
    virtual void CloudManagerRemFileFoldVGoToNextFold(CloudManagerRemFileFoldV&, const std::string& /*foldPath*/) {}
    // "移动到这里..." was tapped; `newFoldID` is the shown folder's id.
    virtual void CloudManagerRemFileFoldVRemoveHere(CloudManagerRemFileFoldV&, const std::string& /*newFoldID*/) {}
    virtual void CloudManagerRemFileFoldVCancelRemove(CloudManagerRemFileFoldV&) {}
    virtual void CloudManagerRemFileFoldVClickBack(CloudManagerRemFileFoldV&) {}
};

}  // namespace velora::app
