#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/ZXml.h"

// Writes one reply of the loopback cloud service: a root element "result"
// with the "resultCode" attribute, then the caller's elements. Values are
// escaped. A failure carries its description both as the root's "desc"
// attribute and as a "desc" child, so every reader of the service finds it.
class ReplyXml {
public:
    static constexpr const char* kRootName = "result";

    explicit ReplyXml(int resultCode = 0);
    static std::string failure(int resultCode, const std::string& desc);
    // A failure whose description names the code.
    static std::string refused(int resultCode);
    // An empty success reply, or a failure for a code other than 0.
    static std::string outcome(int resultCode);

    ReplyXml& open(const std::string& name);
    // An element whose "length" attribute counts its entries.
    ReplyXml& openList(const std::string& name, std::size_t length);
    ReplyXml& close(const std::string& name);
    ReplyXml& add(const std::string& name, const std::string& value);
    // A list element holding one item element per value.
    ReplyXml& addList(const std::string& name, const std::string& itemName, const std::vector<std::string>& values);
    // The document with its root closed; the writer is done after this.
    std::string finish();

private:
    ZXml xml_;
};
