// The replies to a microblog post, any bytes: a Sina reply read as the Sina
// request reads it into a failure, whose error code the share screens look
// at, and a Tencent reply read for its "ret".
#include <cstdint>

#include "Classes/sharing/microblog/MicroblogPostOutcome.h"
#include "Classes/sharing/sina/SinaMicroblogRequest.h"
#include "formats/json/JSONDecoder.h"

using namespace velora::platform;
using namespace velora::app;
namespace json = velora::formats::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes reply(data, data + size);
    const Value result = json::JSONDecoder::objectFromJSONData(reply, json::JDParseStrict);
    const auto failure =
        SinaMicroblogRequest::errorWithCode(1, SinaMicroblogRequest::textOf(result["error"]), result);
    (void)MicroblogPostOutcome::sinaErrorCode(failure);
    (void)MicroblogPostOutcome::tencentPostTook(Oa1ServiceTicket(nullptr, nullptr, true), reply);
    return 0;
}
