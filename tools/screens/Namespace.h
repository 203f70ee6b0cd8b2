#pragma once

// Names of the parts the screens program stands on, visible here without
// qualification.
namespace velora::platform {}
namespace velora::platform::net {}
namespace velora::platform::ui {}
namespace velora::platform::graphics {}
namespace velora::cloud {}
namespace velora::app {}
namespace velora::testserver {}
namespace velora::screens {
using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using namespace velora::platform::graphics;
using namespace velora::cloud;
using namespace velora::app;
using namespace velora::testserver;
}  // namespace velora::screens
