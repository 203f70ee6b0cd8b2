/*
 * Fills one dictionary with the parameters of a call; the steps write straight into it and return
 * the builder, so they chain.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBParameters.h"

#include "Classes/Namespace.h"

namespace velora::app {

TMBParameters::TMBParameters(const std::string& format) : dict_(Dict::make({{"format", format}})) {}

TMBParameters& TMBParameters::text(const char* name, const std::string& value) {
    dict_->set(name, value);
    return *this;
}

TMBParameters& TMBParameters::optional(const char* name, const std::string& value) {
    if (!value.empty()) dict_->set(name, value);
    return *this;
}

TMBParameters& TMBParameters::number(const char* name, int value) { return text(name, std::to_string(value)); }

TMBParameters& TMBParameters::file(const char* name, const Value& value) {
    if (!value.isNil()) dict_->set(name, value);
    return *this;
}

// Call it last: the merge lays the given values over those present when it runs, so a step made
// afterwards is not covered by them. Null changes nothing.
TMBParameters& TMBParameters::reserved(const DictRef& parReserved) {
    if (parReserved) dict_->merge(*parReserved);
    return *this;
}

}  // namespace velora::app
