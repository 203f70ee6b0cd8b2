/*
 * Cuts a form upload into named parts, working on views of the body until a part's texts are
 * copied out. A caller takes the boundary from the Content-Type with boundaryOf, gives it to
 * parse, then queries the result through textFields and file. parse walks from delimiter to
 * delimiter and hands each header block and content to parsePart; one malformed part discards the
 * whole result. Parameters of the Content-Type and of the part headers are both read by
 * headerParameter.
 */
#include "testserver/MultipartBody.h"

#include <strings.h>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kCrLfBlankLine = "\r\n\r\n";

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Blanks go first so that the quotes stand outermost. The size test keeps a lone quote mark from
// counting as both the opening and the closing one.
std::string_view unquoted(std::string_view text) {
    text = withoutBlanks(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The value of a "name=value" parameter among the ";"-separated pieces of a header value.
std::optional<std::string> headerParameter(std::string_view value, std::string_view name) {
    // For `form-data; name="a"` the first piece has no "=" and is skipped, and the second yields
    // a. The last piece ends at value.size(), which puts begin one past it and ends the loop.
    for (std::size_t begin = 0; begin <= value.size();) {
        std::size_t end = value.find(';', begin);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view piece = withoutBlanks(value.substr(begin, end - begin));
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && equalsIgnoringCase(withoutBlanks(piece.substr(0, equals)), name)) {
            return std::string(unquoted(piece.substr(equals + 1)));
        }
        begin = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MultipartBody> MultipartBody::parse(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    std::size_t at = body.find(delimiter);
    // An empty boundary would leave a bare "--" as the delimiter, which ordinary content can
    // contain. Text ahead of the first delimiter is skipped.
    if (boundary.empty() || at == std::string_view::npos) return std::nullopt;
    MultipartBody parsed;
    // Each round starts with `at` on the first "-" of a delimiter that was found there, so the
    // substr calls below stay within the body.
    while (true) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--") {
            parsed.closed = true;
            return parsed;
        }
        if (body.substr(at, kCrLf.size()) != kCrLf) return std::nullopt;
        at += kCrLf.size();
        if (at == body.size()) return parsed;
        const std::size_t headersEnd = body.find(kCrLfBlankLine, at);
        if (headersEnd == std::string_view::npos) return std::nullopt;
        const std::size_t contentBegin = headersEnd + kCrLfBlankLine.size();
        // The CR LF belongs to the search text, so it stays out of the content and a delimiter in
        // mid-line ends nothing. For empty content, next equals contentBegin.
        const std::size_t next = body.find(std::string(kCrLf) + delimiter, contentBegin);
        if (next == std::string_view::npos) return std::nullopt;
        auto part = parsePart(body.substr(at, headersEnd - at), body.substr(contentBegin, next - contentBegin));
        if (!part) return std::nullopt;
        parsed.parts.push_back(std::move(*part));
        // Steps over the CR LF only, which puts `at` back on a delimiter for the next round.
        at = next + kCrLf.size();
    }
}

std::optional<std::string> MultipartBody::boundaryOf(std::string_view contentType) {
    auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->empty()) return std::nullopt;
    return boundary;
}

std::vector<std::pair<std::string, std::string>> MultipartBody::textFields() const {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const Part& part : parts) {
        if (!part.fileName) fields.emplace_back(part.name, part.content);
    }
    return fields;
}

// Gives the first file part of that name, passing over text parts that share it. The pointer leads
// into parts, so it must not outlive this body or a change to that vector.
const MultipartBody::Part* MultipartBody::file(std::string_view name) const {
    for (const Part& part : parts) {
        if (part.fileName && part.name == name) return &part;
    }
    return nullptr;
}

std::optional<MultipartBody::Part> MultipartBody::parsePart(std::string_view headers, std::string_view content) {
    Part part;
    bool named = false;
    // The header block comes without its final CR LF, so the last line ends at headers.size() and
    // begin then passes it.
    for (std::size_t begin = 0; begin <= headers.size();) {
        std::size_t end = headers.find(kCrLf, begin);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view line = headers.substr(begin, end - begin);
        begin = end + kCrLf.size();
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = withoutBlanks(line.substr(0, colon));
        const std::string_view value = line.substr(colon + 1);
        if (equalsIgnoringCase(name, "Content-Disposition")) {
            auto fieldName = headerParameter(value, "name");
            // An empty name still counts as named; only a missing parameter refuses the part. If
            // the header is repeated, the last one decides.
            named = fieldName.has_value();
            part.name = fieldName.value_or("");
            part.fileName = headerParameter(value, "filename");
        } else if (equalsIgnoringCase(name, "Content-Type")) {
            part.contentType = unquoted(value);
        }
    }
    if (!named) return std::nullopt;
    part.content = content;
    return part;
}

}  // namespace velora::testserver
