#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// One request parameter of a signed request, name and value unencoded. A
// plain value.
class Oa1RequestParameter {
public:
    Oa1RequestParameter(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    static Oa1RequestParameter requestParameterWithName(std::string name, std::string value) {
        return {std::move(name), std::move(value)};
    }

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }

    std::string URLEncodedName() const;
    std::string URLEncodedValue() const;
    // "name=value", both percent-encoded.
    std::string URLEncodedNameValuePair() const;

    bool operator==(const Oa1RequestParameter&) const = default;

private:
    std::string name_;
    std::string value_;
};

}  // namespace velora::app
