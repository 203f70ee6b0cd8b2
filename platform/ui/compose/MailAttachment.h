#pragma once

#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A file that goes with a mail: its bytes, MIME type and file name.
struct MailAttachment {
    Bytes data;
    std::string mimeType;
    std::string fileName;
};

}  // namespace velora::platform::ui
