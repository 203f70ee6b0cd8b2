#pragma once

#include <string>
#include <string_view>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

class HttpParam;

// What the client library's log lines and console traces show in place of
// secrets. Every line that carries a request or reply body, an address, a
// header set or a caller's dictionary passes it through here first.
//
// A name is secret when, compared without case, it is one of these or
// contains one of the fragments; the rule is the same for header names, URL
// and form parameters, and dictionary keys:
//
//   names      | authorization, proxy-authorization, x-wsse, ssic, st,
//              | v4digest, secinfo
//   fragments  | password, pwd, token, credential, session, cookie
//
// That covers the Basic and WSSE authorizations, the portal cookie, the
// feedback token header ("ssic"), the safe box session header
// ("x-app-sessionid"), the token server's parameters ("credential", "st",
// "password", "token") and the sign-in dictionaries' keys
// ("RequestLoginPassword", "Tolvan4AasToken", "AasToken", "GetCookie").
// Bodies are never shown, only their length: sign-in replies carry every
// domain's credential and request bodies carry password digests.
// Stateless; thread-safe.
class LogMask {
public:
    static constexpr const char* kMask = "********";

    static bool isSecretName(std::string_view name);
    // "<N bytes>", or nil when there is no body.
    static Value body(const OptionalText& text);
    // The text with the value of every secret parameter ("name=value" at the
    // start or after "?" or "&") masked; anything else unchanged.
    static std::string url(std::string_view text);
    // The value shown for one header or field.
    static Value field(std::string_view name, const Value& value);
    // A deep copy in which the values of secret keys are masked and texts pass
    // through url(), at any depth.
    static Value value(const Value& value);
    // The request record's description with its address, headers and body masked.
    static std::string param(const HttpParam& param);
};

}  // namespace velora::cloud
