#pragma once

// Names of the parts this one stands on, visible here without qualification.
namespace velora::platform {}
namespace velora::platform::crypto {}
namespace velora::formats::codec {}
namespace velora::formats::xml {}
namespace velora::formats::json {}
namespace velora::cloud {}
namespace velora::testserver {
using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::formats::codec;
using namespace velora::formats::xml;
using namespace velora::formats::json;
using namespace velora::cloud;
}  // namespace velora::testserver
