#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::crypto {}
namespace velora::platform::net {}
namespace velora::platform::ui {}
namespace velora::platform::graphics {}
namespace velora::formats::codec {}
namespace velora::formats::xml {}
namespace velora::formats::regex {}
namespace velora::formats::json {}
namespace velora::formats::log {}
namespace velora::transport {}
namespace velora::cloud {}
namespace velora::testserver {}
namespace velora::testsupport {
using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::platform::net;
using namespace velora::platform::ui;
using namespace velora::platform::graphics;
using namespace velora::formats::codec;
using namespace velora::formats::xml;
using namespace velora::formats::regex;
using namespace velora::formats::json;
using namespace velora::formats::log;
using namespace velora::transport;
using namespace velora::cloud;
using namespace velora::testserver;
}  // namespace velora::testsupport
