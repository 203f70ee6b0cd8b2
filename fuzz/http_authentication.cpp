// HTTPAuthentication on any head of a 401 or 407 reply ("WWW-Authenticate:
// Basic ...", "Digest ...", "NTLM <type 2 message>"): the challenge is read,
// checked against the same reply as a later round, and answered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/HTTPAuthentication.h"

using namespace velora::platform;
using namespace velora::platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto reply = HTTPMessage::makeEmptyResponse();
    reply->appendResponseBytes(std::string(reinterpret_cast<const char*>(data), size) + "\r\n\r\n");
    if (!reply->isHeaderComplete() || !reply->isValid()) return 0;
    auto authentication = HTTPAuthentication::createFromResponse(*reply);
    if (!authentication) return 0;
    const auto credentials = Dict::make({{HTTPAuthentication::kUsernameKey, Value("user")},
                                         {HTTPAuthentication::kPasswordKey, Value("secret")},
                                         {HTTPAuthentication::kAccountDomainKey, Value("DOMAIN")}});
    auto request = HTTPMessage::makeRequest("GET", *Url::parse("http://files.example/dir/a?b=1"));
    authentication->applyCredentials(*request, *credentials);
    ErrorRef error;
    if (authentication->validFor(*reply, &error)) authentication->applyCredentials(*request, *credentials);
    (void)request->serializedHead();
    return 0;
}
