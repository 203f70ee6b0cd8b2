/*
 * Returns the secret as the signature and ignores the text, so the same secret gives the same
 * signature whatever the request holds.
 */
#pragma once

#include "Classes/sharing/oauth/Oa1SignatureProviding.h"
#include "Classes/Namespace.h"

namespace velora::app {

// "PLAINTEXT": the key itself is the signature.
class Oa1PlaintextSignatureProvider : public Oa1SignatureProviding {
public:
    static constexpr const char* kName = "PLAINTEXT";

    std::string name() const override { return kName; }
    std::string signClearText(std::string_view, std::string_view secret) const override { return std::string(secret); }
};

}  // namespace velora::app
