#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The Content-Type of a downloaded document, by its name's suffix in any
// case: PDF, Office, RTF, HTML, text and pictures. The service's
// presentation addresses send documents as bare bytes; a test switches that
// on to see the client tell a document by its bytes. Safe on any thread.
class DocumentTypes {
public:
    static constexpr const char* kBinaryType = "application/octet-stream";

    // Nullopt for a name that is no document (the caller types it).
    std::optional<std::string> typeOf(const std::string& name) const;
    void sendAsBinary(bool binary);

private:
    std::atomic<bool> binary_ = false;
};

}  // namespace velora::testserver
