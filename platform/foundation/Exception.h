#pragma once

#include <exception>
#include <string>

#include "platform/foundation/Dict.h"

namespace velora::platform {

// The names of the platform's standard exceptions.
inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* NSRangeException = "NSRangeException";
inline constexpr const char* NSMallocException = "NSMallocException";

// The platform's raised exception: a name that says what kind of misuse it is,
// a reason text and optional user information. what() gives the reason.
class Exception : public std::exception {
public:
    Exception(std::string name, std::string reason, DictRef userInfo = nullptr)
        : name_(std::move(name)), reason_(std::move(reason)), userInfo_(userInfo ? std::move(userInfo) : Dict::make()) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    // Never null.
    const DictRef& userInfo() const { return userInfo_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    DictRef userInfo_;
};

}  // namespace velora::platform
