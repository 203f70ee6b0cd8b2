#pragma once

// The view layer's driver (platform/ui/testing), for tests of the
// application's screens, whose part does not link it.
#include "platform/ui/testing/UIDriver.h"

namespace velora::testsupport {
using ScreenDriver = platform::ui::testing::UIDriver;
}  // namespace velora::testsupport
