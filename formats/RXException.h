#pragma once

#include <exception>
#include <string>

#include "platform/foundation/Dict.h"

// A named exception of the platform (invalid argument, internal inconsistency,
// range) or of the regular-expression library. what() gives the reason.
class RXException : public std::exception {
public:
    static constexpr const char* kInvalidArgument = "NSInvalidArgumentException";
    static constexpr const char* kInternalInconsistency = "NSInternalInconsistencyException";
    static constexpr const char* kRange = "NSRangeException";
    static constexpr const char* kICURegex = "RXICURegexException";

    RXException(std::string name, std::string reason, DictRef userInfo = nullptr);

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
