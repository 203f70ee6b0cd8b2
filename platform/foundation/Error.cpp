/*
 * Builds errors whose texts and cause live in the user information dictionary, so the accessors
 * look them up there on each call instead of keeping fields for them.
 */
#include "platform/foundation/Error.h"

#include "platform/foundation/Format.h"

namespace velora::platform {

// Replacing a null dictionary here lets the accessors use userInfo_ without a check.
Error::Error(std::string domain, std::int64_t code, DictRef userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(userInfo ? std::move(userInfo) : Dict::make()) {}

ErrorRef Error::make(std::string domain, std::int64_t code, std::string description, ErrorRef underlying) {
    auto info = Dict::make({{kLocalizedDescriptionKey, Value(std::move(description))}});
    // ErrorRef points to a const Error, so the cast drops the const for storage; underlyingError()
    // hands it back as const.
    if (underlying) info->set(kUnderlyingErrorKey, Value(std::const_pointer_cast<Error>(underlying)));
    return std::make_shared<Error>(std::move(domain), code, info);
}

std::string Error::localizedDescription() const {
    Value text = userInfo_->get(kLocalizedDescriptionKey);
    if (text.isString()) return text.string();
    // Code 2 in domain "D" ends in "(D error 2.)".
    return format("The operation couldn’t be completed. (%@ error %lld.)", domain_, static_cast<long long>(code_));
}

std::string Error::localizedFailureReason() const { return userInfo_->get(kLocalizedFailureReasonKey).string(); }

ErrorRef Error::underlyingError() const { return userInfo_->get(kUnderlyingErrorKey).objectAs<Error>(); }

std::string Error::description() const {
    return format("Error Domain=%@ Code=%lld \"%@\"", domain_, static_cast<long long>(code_), localizedDescription());
}

}  // namespace velora::platform
