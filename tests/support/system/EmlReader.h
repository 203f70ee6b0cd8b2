#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Reads back a message file the outbox wrote, the way a mail program would:
// unfolded headers (names in lower case; encoded words decoded), the body
// decoded from Base64, and each part of a multipart body likewise.
class EmlReader {
public:
    struct Part {
        std::map<std::string, std::string> headers;
        std::string body;  // decoded
    };

    explicit EmlReader(const std::string& text);

    const std::map<std::string, std::string>& headers() const { return message_.headers; }
    // Every header line as written, after unfolding.
    const std::vector<std::string>& headerLines() const { return headerLines_; }
    // The whole body (single part) or the parts of a multipart body.
    const std::vector<Part>& parts() const { return parts_; }

private:
    Part message_;
    std::vector<std::string> headerLines_;
    std::vector<Part> parts_;

    static Part readPart(const std::string& text, std::vector<std::string>* lines);
    static std::string decodeWords(const std::string& value);
};

std::string decodeBase64Text(const std::string& text);

}  // namespace velora::testsupport
