#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::net {}
namespace velora::platform::ui {}
namespace velora::platform::stores {}
namespace velora::platform::graphics {}
namespace velora::platform::media {}
namespace velora::transport {}
namespace velora::cloud {}
namespace velora::app {
using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using namespace velora::platform::stores;
using namespace velora::platform::graphics;
using namespace velora::platform::media;
using namespace velora::transport;
using namespace velora::cloud;
}  // namespace velora::app
