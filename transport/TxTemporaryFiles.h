#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Naming and removing the transport's temporary files (request bodies,
// downloads in progress). Stateless; any thread.
class TxTemporaryFiles {
public:
    // A new empty file beside `path` (same folder, so a rename over `path` is atomic).
    static std::string uniquePathBeside(const std::string& path);
    // A new empty file in the system's temporary folder.
    static std::string uniqueTemporaryPath();
    // True when nothing is left at `path`; otherwise `error` (when given)
    // says why, in the request's error domain.
    static bool removeFileAtPath(const std::string& path, ErrorRef* error);
    // The size of the file at `path`, or the error that it cannot be read.
    static ErrorRef sizeOfFile(const std::string& path, std::uint64_t& size);
    // Removes the file at `path`, if any, and forgets the path (even on failure).
    static ErrorRef removeAndForget(std::string& path);
};

}  // namespace velora::transport
