/*
 * Turns a reply value into optional text, accepting strings and numbers and refusing the rest.
 */
#include "Classes/session/content/BasicModel.h"

#include "Classes/Namespace.h"

namespace velora::app {

std::optional<std::string> BasicModel::textOf(const Value& value) {
    if (value.isString() || value.isNumber()) return value.stringValue();
    return std::nullopt;
}

}  // namespace velora::app
