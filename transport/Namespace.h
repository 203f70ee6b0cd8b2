#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::crypto {}
namespace velora::platform::net {}
namespace velora::formats::codec {}
namespace velora::transport {
using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::platform::net;
using namespace velora::formats::codec;
}  // namespace velora::transport
