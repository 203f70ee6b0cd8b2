#include "Classes/shell/settings/SettingsHooks.h"

#include <utility>

namespace velora::app {

namespace {

SettingsHooks::Hooks& installed() {
    static SettingsHooks::Hooks hooks;
    return hooks;
}

}  // namespace

void SettingsHooks::install(Hooks hooks) { installed() = std::move(hooks); }

std::shared_ptr<UIViewController> SettingsHooks::makeGuide() {
    return installed().makeGuide ? installed().makeGuide() : nullptr;
}

void SettingsHooks::clearTransferCount() {
    if (installed().clearTransferCount) installed().clearTransferCount();
}

}  // namespace velora::app
