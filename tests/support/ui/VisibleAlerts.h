#pragma once

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Takes every shown alert off the screen without telling a delegate, so a
// test leaves none behind for the next.
void dismissVisibleAlerts();

}  // namespace velora::testsupport
