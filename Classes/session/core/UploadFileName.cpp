/*
 * Builds a time-stamped name; two calls within the same second give the same text.
 */
#include "Classes/session/core/UploadFileName.h"

#include "platform/foundation/DateFormatter.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string UploadFileName::now() { return "velora_" + DateFormatter("yyyyMMddHHmmss").stringFromNow(); }

}  // namespace velora::app
