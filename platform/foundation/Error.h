#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Dict.h"

namespace velora::platform {

class Error;
using ErrorRef = std::shared_ptr<const Error>;

// The platform's error object: a domain, a code and user information with the
// standard keys below. Immutable once made.
class Error : public Object {
public:
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* kLocalizedFailureReasonKey = "NSLocalizedFailureReason";
    static constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

    Error(std::string domain, std::int64_t code, DictRef userInfo = nullptr);

    static ErrorRef make(std::string domain, std::int64_t code, std::string description,
                         ErrorRef underlying = nullptr);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    // Never null; empty when the error was made without information.
    const DictRef& userInfo() const { return userInfo_; }

    // The description from the user information, or a generic text naming the
    // domain and code.
    std::string localizedDescription() const;
    std::string localizedFailureReason() const;
    ErrorRef underlyingError() const;
    std::string description() const override;

private:
    std::string domain_;
    std::int64_t code_;
    DictRef userInfo_;
};

}  // namespace velora::platform
