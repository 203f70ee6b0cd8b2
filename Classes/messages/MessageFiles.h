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
// one path component (LocalFileName), and a folder named like one of the
// program's stores in Documents takes the MD5 hex of its name instead; the
// screens find a listed part again with place(). Stateless; any thread.
class MessageFiles {
public:
    struct Placement {
        std::string folder;
        std::string file;
    };

    // The folder of the descriptor's message.
    static std::string folder(const std::string& descriptorName);
    // The name the part at `index` of its message's parts is listed under:
    // its name, else its file name, else a content location that is a
    // component, else "part" with its index and an extension from its
    // content type.
    static std::string partName(const PduPart& part, std::size_t index);
    // The folder of the descriptor's message and the file of the part listed
    // under `partName`.
    static Placement place(const std::string& descriptorName, const std::string& partName);
    // Writes the data there, under a temporary name renamed over the file,
    // creating the folder; the file's path, or nothing on failure.
    static std::optional<std::string> save(const std::string& descriptorName, const std::string& partName,
                                           const Bytes& data);
};

}  // namespace velora::app
