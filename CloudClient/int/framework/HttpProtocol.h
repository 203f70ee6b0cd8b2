#pragma once

#include <memory>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/SpooledReply.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// Where the HTTP request manager hands each reply: its text (nothing when the
// exchange produced none), the stamped request type and the transport state
// (0 finished, -1 failed, ICloudProtocolUI::kReplyTooLarge when the reply grew
// past what the client keeps). The text is moved in, not copied. A reply
// that was written to a file comes as that file instead (no file, or an empty
// one, when the exchange produced none). Called on the main thread.
class HttpProtocol {
public:
    virtual ~HttpProtocol() = default;
    virtual void httpMangagerResponse(OptionalText response, int type, int status) = 0;
    virtual void httpMangagerSpooledResponse(std::shared_ptr<SpooledReply> response, int type, int status) = 0;
};

}  // namespace velora::cloud
