/*
 * Fills three fixed text templates with a request's input, its parameter or a reply. The request
 * form that takes an HttpParam masks both values and passes them to the form that takes a Value,
 * which picks the template by whether that value is nil.
 */
#include "CloudClient/int/business/ServiceLog.h"

#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/LogMask.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kRequestLog = "Client Request:\r\ninput para = %@, \r\nhttpparam = %@\r\n\r\n";
constexpr const char* kNoRequestLog = "Client Request:\r\ninput para = %@, \r\nhttpparam is null\r\n\r\n";
constexpr const char* kResponseLog = "Server Response:\r\ninput para = %@,\r\n output para = %@\r\n\r\n";

}  // namespace

std::string ServiceLog::request(const Value& input, const std::shared_ptr<HttpParam>& param) {
    // A null param becomes a nil Value, so the other overload writes the text without one.
    return request(LogMask::value(input), param ? Value(LogMask::param(*param)) : Value());
}

std::string ServiceLog::request(const Value& input, const Value& request) {
    return request.isNil() ? format(kNoRequestLog, input) : format(kRequestLog, input, request);
}

std::string ServiceLog::response(const OptionalText& reply, const Value& output) {
    return format(kResponseLog, LogMask::body(reply), LogMask::value(output));
}

}  // namespace velora::cloud
