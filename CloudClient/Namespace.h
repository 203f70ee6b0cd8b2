#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::crypto {}
namespace velora::platform::net {}
namespace velora::formats::codec {}
namespace velora::formats::xml {}
namespace velora::formats::json {}
namespace velora::formats::log {}
namespace velora::transport {}
namespace velora::cloud {
using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::platform::net;
using namespace velora::formats::codec;
using namespace velora::formats::xml;
using namespace velora::formats::json;
using namespace velora::formats::log;
using namespace velora::transport;
}  // namespace velora::cloud
