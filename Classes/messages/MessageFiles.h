#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "CloudClient/int/pdu/PduPart.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Where the MMS parts of a message are kept: one folder under Documents,
// named after the message's first attachment descriptor, one file per part,
// named after the part. Both names come from the server, so each is kept to
// one path component (LocalFileName).
// Stateless; any thread.
class MessageFiles {
public:
    struct Placement {
        std::string folder;
        std::string file;
    };

    // The folder of the descriptor's message and the file of the part at
    // `index` of its parts. A part without a name takes its file name, else
    // a content location that is a component, else "part" with its index and
    // an extension from its content type.
    static Placement place(const std::string& descriptorName, const PduPart& part, std::size_t index);
    // Writes the part's data there, under a temporary name renamed over the
    // file, creating the folder; the file's path, or nothing on failure.
    static std::optional<std::string> save(const std::string& descriptorName, const PduPart& part, std::size_t index);

private:
    static std::string partFileName(const PduPart& part, std::size_t index);
};

}  // namespace velora::app
