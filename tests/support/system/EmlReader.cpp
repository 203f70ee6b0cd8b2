/*
 * Parses a message in two steps: readPart() splits a text into headers and body and decodes both,
 * and the constructor applies it to the whole message, then to each section between boundaries.
 * Without a quoted boundary the message itself becomes the only part.
 */
#include "tests/support/system/EmlReader.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace velora::testsupport {

std::string decodeBase64Text(const std::string& text) {
    std::string compact;
    // EVP_DecodeBlock does not accept line breaks inside the data, and mail bodies are wrapped, so
    // white space goes first.
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
    }
    std::string out(compact.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(compact.data()),
                                       static_cast<int>(compact.size()));
    if (length < 0) return "(not base64)";
    // The decoder counts padding as zero bytes: "TQ==" gives length 3, and taking off the two '='
    // leaves the single byte "M".
    std::size_t padding = 0;
    while (padding < compact.size() && compact[compact.size() - 1 - padding] == '=') ++padding;
    out.resize(static_cast<std::size_t>(length) - padding);
    return out;
}

std::string EmlReader::decodeWords(const std::string& value) {
    std::string decoded;
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t start = value.find("=?UTF-8?B?", at);
        if (start == std::string::npos) {
            decoded += value.substr(at);
            break;
        }
        std::string between = value.substr(at, start - at);
        // Blanks between two encoded words are not text.
        if (!std::all_of(between.begin(), between.end(), [](char c) { return c == ' '; }) || at == 0) {
            decoded += between;
        }
        // The marker "=?UTF-8?B?" is 10 characters long, so the Base64 text starts there and runs
        // to the next "?=". Words in another character set or encoding do not match the marker and
        // stay as written.
        const std::size_t end = value.find("?=", start + 10);
        decoded += decodeBase64Text(value.substr(start + 10, end - start - 10));
        at = end + 2;
    }
    return decoded;
}

EmlReader::Part EmlReader::readPart(const std::string& text, std::vector<std::string>* lines) {
    Part part;
    const std::size_t split = text.find("\r\n\r\n");
    const std::string head = text.substr(0, split);
    const std::string body = split == std::string::npos ? "" : text.substr(split + 4);
    std::vector<std::string> unfolded;
    std::size_t at = 0;
    while (at <= head.size()) {
        std::size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(at, end - at);
        // A line that starts with a blank continues the one before. The blank is kept, so
        // "Subject: A" followed by " B" becomes "Subject: A B".
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !unfolded.empty()) {
            unfolded.back() += line;
        } else if (!line.empty()) {
            unfolded.push_back(line);
        }
        at = end + 2;
    }
    for (const std::string& line : unfolded) {
        const std::size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // Expects "Name: value" and skips the colon and one blank. When a header repeats, the map
        // keeps the last value, while the unfolded lines keep them all.
        part.headers[name] = decodeWords(line.substr(colon + 2));
    }
    if (lines) *lines = unfolded;
    part.body = part.headers["content-transfer-encoding"] == "base64" ? decodeBase64Text(body) : body;
    return part;
}

EmlReader::EmlReader(const std::string& text) {
    message_ = readPart(text, &headerLines_);
    const std::string type = message_.headers["content-type"];
    const std::size_t boundaryAt = type.find("boundary=\"");
    if (boundaryAt == std::string::npos) {
        parts_.push_back(message_);
        return;
    }
    // The 10 is the length of boundary=" with its quote; boundary="x1" gives the delimiter "--x1".
    const std::string boundary =
        "--" + type.substr(boundaryAt + 10, type.find('"', boundaryAt + 10) - boundaryAt - 10);
    const std::string raw = text.substr(text.find("\r\n\r\n") + 4);
    std::size_t at = raw.find(boundary);
    // The delimiter followed by "--" closes the message. Text before the first delimiter is
    // skipped.
    while (at != std::string::npos && raw.compare(at + boundary.size(), 2, "--") != 0) {
        // The 2 skips the line break after the delimiter. The section reaches to the next
        // delimiter, so an unencoded body keeps the line break before it.
        const std::size_t start = at + boundary.size() + 2;
        const std::size_t next = raw.find(boundary, start);
        parts_.push_back(readPart(raw.substr(start, next - start), nullptr));
        at = next;
    }
}

}  // namespace velora::testsupport
