#pragma once

#include <string>
#include <typeinfo>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A class's name without its namespaces ("UIButton", "PhotoViewController"),
// as the platform names classes: what interface files and the screen's text
// call a view or a controller.
std::string unqualifiedClassName(const std::type_info& type);

}  // namespace velora::platform::ui
