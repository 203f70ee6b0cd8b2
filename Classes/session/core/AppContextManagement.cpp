/*
 * Defines the two animation flags and the session object, which is created on first use.
 */
#include "Classes/session/core/AppContextManagement.h"

namespace velora::app {

bool settingSpaceAnimateFlag = false;
bool rootSpaceAnimateFlag = false;

AppContextManagement& AppContextManagement::shareAppContextManagement() {
    // Never deleted, so code that runs during process exit can still use it.
    static AppContextManagement* const shared = [] {
        settingSpaceAnimateFlag = true;
        return new AppContextManagement;
    }();
    return *shared;
}

}  // namespace velora::app
