#pragma once

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// Where the HTTP request manager hands each reply: its text (nothing when the
// exchange produced none), the stamped request type and the transport state
// (0 finished, -1 failed). The text is moved in, not copied: a listing's is
// megabytes. Called on the main thread.
class HttpProtocol {
public:
    virtual ~HttpProtocol() = default;
    virtual void httpMangagerResponse(OptionalText response, int type, int status) = 0;
};

}  // namespace velora::cloud
