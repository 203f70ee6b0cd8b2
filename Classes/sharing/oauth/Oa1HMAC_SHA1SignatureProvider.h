#pragma once

#include "Classes/sharing/oauth/Oa1SignatureProviding.h"
#include "Classes/Namespace.h"

namespace velora::app {

// "HMAC-SHA1": the Base64 (28 characters) of the HMAC-SHA1 of the text's
// UTF-8 bytes under the key's.
class Oa1HMAC_SHA1SignatureProvider : public Oa1SignatureProviding {
public:
    static constexpr const char* kName = "HMAC-SHA1";

    std::string name() const override { return kName; }
    std::string signClearText(std::string_view text, std::string_view secret) const override;
};

}  // namespace velora::app
