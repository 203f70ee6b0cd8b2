/*
 * Keeps one settings object, built at first use and never destroyed.
 */
#include "Classes/shell/PushTokenSettings.h"

namespace velora::app {

PushTokenSettings& PushTokenSettings::shared() {
    static PushTokenSettings* const settings = new PushTokenSettings;
    return *settings;
}

}  // namespace velora::app
