#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::graphics {}
namespace velora::platform::ui {}
namespace velora::platform::ui::testing {
using namespace velora::platform;
using namespace velora::platform::graphics;
using namespace velora::platform::ui;
}  // namespace velora::platform::ui::testing
