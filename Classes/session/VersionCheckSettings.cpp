#include "Classes/session/VersionCheckSettings.h"

#include "Classes/Namespace.h"

namespace velora::app {

VersionCheckSettings& VersionCheckSettings::shared() {
    static VersionCheckSettings* const settings = new VersionCheckSettings;
    return *settings;
}

}  // namespace velora::app
