/*
 * Reads a post's result from what each service's client hands back: a failure's user information
 * for Sina, the reply's JSON for Tencent.
 */
#include "Classes/sharing/microblog/MicroblogPostOutcome.h"

#include "formats/json/JSONDecoder.h"

namespace velora::app {

std::int64_t MicroblogPostOutcome::sinaErrorCode(const ErrorRef& error) {
    if (!error || !error->userInfo()) return 0;
    const DictRef reply = error->userInfo()->get("error").dict();
    return reply ? reply->get("error_code").longLongValue() : 0;
}

bool MicroblogPostOutcome::tencentPostTook(const Oa1ServiceTicket& ticket, const Bytes& reply) {
    if (!ticket.didSucceed()) return false;
    const DictRef fields = formats::json::JSONDecoder::objectFromJSONData(reply).dict();
    if (!fields) return false;
    const Value ret = fields->get("ret");
    // The type test keeps a missing or textual "ret" from passing as code 0.
    return ret.isNumber() && ret.longLongValue() == 0;
}

}  // namespace velora::app
