#pragma once

#include <cstdint>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What an HttpRequest tells of its exchange, on the main thread. Every
// operation is optional.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;

    // The whole reply body.
    virtual void httpRequestFinish(const Bytes& /*reply*/) {}
    // 0 when the host could not be reached (cannot connect), 1 for any other failure.
    virtual void httpRequestFail(unsigned /*flag*/) {}
    // The bytes of the exchange: request body, 1,024 and the reply body.
    virtual void httpRequestWithFlowCost(std::int32_t /*cost*/) {}
};

}  // namespace velora::app
