#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::ui {}
namespace velora::transport {}
namespace velora::transport::ui {
using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::transport;
}  // namespace velora::transport::ui
