#pragma once

#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The parameters of one API operation, "format" first. Optional texts that
// are empty and files that are nil stay out.
class TMBParameters {
public:
    explicit TMBParameters(const std::string& format);

    TMBParameters& text(const char* name, const std::string& value);
    TMBParameters& optional(const char* name, const std::string& value);
    TMBParameters& number(const char* name, int value);
    TMBParameters& file(const char* name, const Value& value);
    // The caller's own parameters, over those set before.
    TMBParameters& reserved(const DictRef& parReserved);
    const DictRef& dict() const { return dict_; }

private:
    DictRef dict_;
};

}  // namespace velora::app
