#include "Classes/shell/RootViewController.h"

#include "Classes/session/AppContextManagement.h"

namespace velora::app {

namespace {
std::shared_ptr<RootViewController>& sharedMasterList() {
    static std::shared_ptr<RootViewController> masterList;
    return masterList;
}
}  // namespace

RootViewController::RootViewController() = default;

std::shared_ptr<RootViewController> RootViewController::make() {
    std::shared_ptr<RootViewController> masterList(new RootViewController());
    sharedMasterList() = masterList;
    return masterList;
}

std::shared_ptr<RootViewController> RootViewController::shareRootViewController() {
    if (!sharedMasterList()) {
        make();
        settingSpaceAnimateFlag = true;
    }
    return sharedMasterList();
}

}  // namespace velora::app
