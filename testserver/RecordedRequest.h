#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// One request as a test peer received it, kept for tests to inspect. Header
// names are as sent; the scripted peer keeps their order, the test server sorts
// them by name.
struct RecordedRequest {
    std::string method;
    std::string path;
    // The raw text after '?', without it; empty when there was none.
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    // Whole as received; a RequestRecorder keeps only its first bytes.
    std::string body;
    // The client's port: requests sharing it came over one connection.
    int remotePort = -1;

    // The first value of a header, the name compared without case; empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

}  // namespace velora::testserver
