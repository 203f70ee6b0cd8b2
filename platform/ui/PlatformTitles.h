#pragma once

#include <string>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The titles the platform's own buttons carry, in the application's
// language: the English name looked up in the application's "Language"
// strings table, the device's Chinese title where the table has none. A
// table entry may keep a title in English.
enum class PlatformTitle { Done, Cancel, Edit, Back, Delete, Save, Undo, Redo, Play, Pause };

std::string platformTitle(PlatformTitle title);

}  // namespace velora::platform::ui
