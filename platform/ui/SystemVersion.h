#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Whether the system version the device reports (Device::systemVersion,
// "6.1") is at least major.minor. Controllers behave as the platform's
// version they play: before 5.0 a presented screen's parent is its
// presenter; before 6.0 a memory warning unloads views that are not shown.
bool systemVersionIsAtLeast(int major, int minor = 0);

}  // namespace velora::platform::ui
