/*
 * Looks up headers of a recorded request by name, ignoring case.
 */
#include "testserver/RecordedRequest.h"

#include <strings.h>

#include <algorithm>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    // Equal sizes are required first, so "Host" matches "host" but not "Hos", and strncasecmp
    // stays within both texts.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    auto found = std::find_if(headers.begin(), headers.end(),
                              [&](const auto& field) { return sameName(field.first, name); });
    // An absent header and one sent with an empty value look alike here; hasHeader tells them
    // apart.
    return found == headers.end() ? std::string() : found->second;
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& field) { return sameName(field.first, name); });
}

}  // namespace velora::testserver
