// The loopback service's reading of request bodies (XML) on any bytes.
#include <cstdint>
#include <string_view>

#include "testserver/XmlRequest.h"

using namespace velora::testserver;

namespace {

void readAll(const XmlRequest& element, int depth) {
    element.rootName();
    element.value();
    element.attribute("id");
    element.number("count");
    element.text("name");
    // Depths 0 to 8 descend. An element at depth 9 still has its own values read but not its
    // children, so nested input cannot recurse without limit.
    if (depth > 8) return;
    if (auto child = element.child("catalogID")) readAll(*child, depth + 1);
    for (const auto& child : element.children("contentID")) readAll(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input that does not parse yields no request and ends the run normally.
    if (auto request = XmlRequest::parse(std::string_view(reinterpret_cast<const char*>(data), size))) readAll(*request, 0);
    return 0;
}
