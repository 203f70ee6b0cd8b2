#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace velora::platform {

// Reads and writes value trees as XML property lists (libxml2):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <plist version="1.0"> VALUE </plist>
//
// where VALUE is <dict> (<key>text</key> VALUE)* </dict>, <array> VALUE* </array>,
// <string>, <integer> (decimal, signed or unsigned 64-bit), <real>, <true/>,
// <false/>, <date> (UTC, "2013-03-05T09:07:01Z", with up to six fraction digits
// when the time has them) or <data> (Base64). Nil, the null marker, objects,
// text that XML cannot carry (bad UTF-8, control characters) and trees deeper
// than kMaximumDepth cannot be written. A damaged or foreign document is an
// Error of kErrorDomain, never a crash. Dictionaries keep their key order.
// Stateless and thread-safe.
class PropertyList {
public:
    static constexpr const char* kErrorDomain = "VeloraPropertyListErrorDomain";
    enum ErrorCode { kErrorUnreadable = 1, kErrorUnwritable = 2 };
    // libxml2 refuses documents nested deeper than this.
    static constexpr int kMaximumDepth = 250;

    static std::optional<Bytes> dataFromValue(const Value& value, ErrorRef* error = nullptr);
    // Nil on failure.
    static Value valueFromData(const Bytes& data, ErrorRef* error = nullptr);

    static Value readFromFile(const std::string& path, ErrorRef* error = nullptr);
    // Written atomically (FileManager::writeAtomically).
    static bool writeToFile(const Value& value, const std::string& path, ErrorRef* error = nullptr);
};

}  // namespace velora::platform
