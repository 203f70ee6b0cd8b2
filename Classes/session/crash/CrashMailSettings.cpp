/*
 * Holds one settings object, made on first use and shared by every caller.
 */
#include "Classes/session/crash/CrashMailSettings.h"

#include "Classes/Namespace.h"

namespace velora::app {

CrashMailSettings& CrashMailSettings::shared() {
    static CrashMailSettings settings;
    return settings;
}

}  // namespace velora::app
