#pragma once

#include <memory>
#include <string>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

class HttpParam;

// The log texts every service handler writes around a request and its reply,
// kept in one place so that the handlers' lines read alike. The handler
// passes the texts to its own ZZLOG call, which names the handler's file and
// function. Secrets are masked (LogMask). Stateless; thread-safe.
class ServiceLog {
public:
    static constexpr const char* kBeginLog = "FILE:[%s] FUNC:[%s] ---begin---:input dict = %@ type[%d].";
    static constexpr const char* kParseBeginLog = "FILE:[%s] FUNC:[%s] ---begin---:type[%d].";
    static constexpr const char* kEndLog = "FILE:[%s] FUNC:[%s] ---end---:type[%d].";
    static constexpr const char* kTypeErrorLog = "FILE:[%s] FUNC:[%s] ---end---:type[%d] is error.";

    // "Client Request" with the input and the built request, or saying that
    // none was built (a missing param or a nil request). The first form masks
    // both (LogMask); the second shows what it is given.
    static std::string request(const Value& input, const std::shared_ptr<HttpParam>& param);
    static std::string request(const Value& input, const Value& request);
    // "Server Response" with the reply's length ("(null)" when there is none)
    // and the output, masked.
    static std::string response(const OptionalText& reply, const Value& output);
};

}  // namespace velora::cloud
