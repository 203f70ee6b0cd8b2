// libFuzzer target: the microblog clients' readers of outside text on
// arbitrary bytes: token replies, the share kit's return matching, request
// parameters from a query and from a form body, percent-decoding, the masking
// of logged addresses, the Tencent request's reply handling (UTF-8 or
// GB 18030, JSON, "errorcode"), the Tencent engine's sign-in results and
// sign-in navigations, and the Sina client's parameter lookup and redirect
// matching.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBRequest.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBSignInNavigation.h"
#include "Classes/sharing/microblog/MbCallbackAddress.h"
#include "Classes/SDK/MicroblogLog.h"
#include "Classes/sharing/oauth/Oa1ParameterAdditions.h"
#include "Classes/sharing/oauth/Oa1Token.h"
#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "Classes/SDK/RedirectAddressMatch.h"
#include "Classes/sharing/sina/SinaMicroblogRequest.h"

using namespace velora::app;
using velora::platform::Bytes;
using velora::platform::Url;
using velora::platform::net::URLRequest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)Oa1Token::fromHTTPResponseBody(text);
    (void)Oa1URLEncoding::URLDecodedString(text);
    (void)MicroblogLog::maskedAddress(text);
    (void)MbCallbackAddress::matches(text, "oauth://127.0.0.1");
    if (auto address = Url::parse("oauth://127.0.0.1?" + text)) {
        (void)MbCallbackAddress::queryValue(*address, "oauth_token");
    }
    (void)SinaMicroblogRequest::getParamValueFromUrl(text, "code");
    (void)RedirectAddressMatch::compare(text, "http://127.0.0.1/mb/site");

    URLRequest form(*Url::parse("http://127.0.0.1/p"));
    form.setHTTPMethod("POST");
    form.setHTTPBody(Bytes(data, data + size));
    (void)Oa1ParameterAdditions::parameters(form);
    if (auto address = Url::parse("http://127.0.0.1/p?" + text)) {
        URLRequest query(*address);
        (void)Oa1ParameterAdditions::parameters(query);
        query.setValueForHTTPHeaderField(Oa1ParameterAdditions::kMultipartTypePrefix, "Content-Type");
        (void)Oa1ParameterAdditions::parameters(query);
    }

    TMBRequest::requestWithURL("http://127.0.0.1/api")->handleResponseData(Bytes(data, data + size));
    (void)TMBEngine::createDicforAccesstoken(text);
    (void)TMBSignInNavigation::decide(text, "http://127.0.0.1:8080/mb/site", "https://127.0.0.1:8443/mb/tencent");
    (void)TMBSignInNavigation::decide("http://127.0.0.1:8080/mb/site", text, text);
    return 0;
}
