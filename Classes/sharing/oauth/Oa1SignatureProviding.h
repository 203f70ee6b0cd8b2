#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// A signature method of the OAuth consumer: its name, sent as
// "oauth_signature_method", and the signature of a clear text under a key.
// Implementations are stateless and thread-safe.
class Oa1SignatureProviding {
public:
    virtual ~Oa1SignatureProviding() = default;
    virtual std::string name() const = 0;
    virtual std::string signClearText(std::string_view text, std::string_view secret) const = 0;
};
using Oa1SignatureProviderRef = std::shared_ptr<const Oa1SignatureProviding>;

}  // namespace velora::app
