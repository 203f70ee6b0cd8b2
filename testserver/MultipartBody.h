#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// A multipart/form-data body (RFC 7578) as the loopback reads it. Parts are
// framed by "--boundary" lines; each has header lines, a blank line and its
// content up to the CR LF before the next delimiter. Parameters of the
// Content-Disposition may stand with or without blanks after ";", and a
// Content-Type may be quoted, as the clients write them. A body that stops
// right after a delimiter line is read, but is not `closed`: only one ending
// in the closing delimiter ("--boundary--") is. Stateless.
class MultipartBody {
public:
    struct Part {
        std::string name;
        // Present for a file part, also when empty.
        std::optional<std::string> fileName;
        std::string contentType;
        std::string content;
    };

    std::vector<Part> parts;
    bool closed = false;

    // Nullopt when the body does not begin with a delimiter, a part has no
    // blank line after its headers or no name, or a part runs to the end.
    static std::optional<MultipartBody> parse(std::string_view body, std::string_view boundary);
    // The "boundary" parameter of a multipart Content-Type.
    static std::optional<std::string> boundaryOf(std::string_view contentType);

    // The text parts, by name and content, in order.
    std::vector<std::pair<std::string, std::string>> textFields() const;
    const Part* file(std::string_view name) const;

private:
    static std::optional<Part> parsePart(std::string_view headers, std::string_view content);
};

}  // namespace velora::testserver
