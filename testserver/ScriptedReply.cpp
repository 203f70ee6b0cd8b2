/*
 * Builds the list of steps a peer plays for one request. The factories format status line, headers
 * and body into one Send step and add the header that tells how the body ends; closeDelimited()
 * also appends a Close. The chaining calls append steps in order, while dropAfter() rewrites those
 * already there, so it has to follow the steps it is to cut. forRange() chooses between 200, 206
 * and 416 and leaves the formatting to withLength().
 */
#include "testserver/ScriptedReply.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "platform/foundation/DecimalNumber.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kCrlf = "\r\n";

std::string reasonPhrase(int status) {
    static const std::map<int, std::string> phrases = {
        {200, "OK"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {416, "Range Not Satisfiable"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
    };
    auto found = phrases.find(status);
    // An unlisted status still gets a well-formed status line: 418 is sent as "418 Status".
    return found == phrases.end() ? "Status" : found->second;
}

std::string hexadecimal(std::size_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Runs at least once, so 0 gives "0". For 26 it writes "a" (26 % 16 = 10), then puts "1"
    // before it: "1a".
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value);
    return text;
}

ScriptedReply::Headers plus(ScriptedReply::Headers headers, std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return headers;
}

struct ByteRange {
    std::size_t first;
    std::size_t last;
};

constexpr std::string_view kBytesUnit = "bytes=";

// The range asked for by "bytes=FIRST-" (up to the largest last byte) or
// "bytes=FIRST-LAST"; nothing for any other form.
std::optional<ByteRange> parseRange(std::string_view range) {
    if (!range.starts_with(kBytesUnit)) return std::nullopt;
    range.remove_prefix(kBytesUnit.size());
    auto dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto first = DecimalNumber::parse<std::size_t>(range.substr(0, dash));
    std::string_view lastText = range.substr(dash + 1);
    // An open end becomes SIZE_MAX, which forRange() cuts to the last byte of the content.
    auto last = lastText.empty() ? std::optional(SIZE_MAX) : DecimalNumber::parse<std::size_t>(lastText);
    if (!first || !last || *last < *first) return std::nullopt;
    return ByteRange{*first, *last};
}

}  // namespace

std::string ScriptedReply::head(int status, const Headers& headers) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + kCrlf;
    for (const auto& [name, value] : headers) text += name + ": " + value + kCrlf;
    // The empty line ends the headers, even when there are none.
    return text + kCrlf;
}

ScriptedReply ScriptedReply::withLength(int status, const std::string& body, const Headers& headers) {
    ScriptedReply reply;
    reply.send(head(status, plus(headers, "Content-Length", std::to_string(body.size()))) + body);
    return reply;
}

ScriptedReply ScriptedReply::chunked(int status, const std::vector<std::string>& chunks, const Headers& headers) {
    std::string bytes = head(status, plus(headers, "Transfer-Encoding", "chunked"));
    for (const std::string& chunk : chunks) {
        // A chunk of size 0 would end the body early, so empty elements are left out. A chunk of
        // 26 bytes is preceded by the line "1a".
        if (!chunk.empty()) bytes += hexadecimal(chunk.size()) + kCrlf + chunk + kCrlf;
    }
    bytes += std::string("0") + kCrlf + kCrlf;
    ScriptedReply reply;
    reply.send(std::move(bytes));
    return reply;
}

ScriptedReply ScriptedReply::forRange(const std::string& range, const std::string& content,
                                      const Headers& headers) {
    auto asked = parseRange(range);
    // A range that cannot be read, or that runs backwards like "bytes=5-2", is ignored and the
    // whole content sent.
    if (!asked) return withLength(200, content, headers);
    std::string total = std::to_string(content.size());
    // Empty content with a readable range ends here too, since every first byte is at or past 0;
    // so size() - 1 below cannot wrap around.
    if (asked->first >= content.size()) return withLength(416, "", plus(headers, "Content-Range", "bytes */" + total));
    // For 10 bytes of content, "bytes=4-" gives a last byte of 9, the header "bytes 4-9/10" and a
    // body of 9 - 4 + 1 = 6 bytes.
    std::size_t last = std::min(asked->last, content.size() - 1);
    std::string contentRange = "bytes " + std::to_string(asked->first) + "-" + std::to_string(last) + "/" + total;
    return withLength(206, content.substr(asked->first, last - asked->first + 1),
                      plus(headers, "Content-Range", contentRange));
}

ScriptedReply ScriptedReply::closeDelimited(int status, const std::string& body, const Headers& headers) {
    ScriptedReply reply;
    reply.send(head(status, plus(headers, "Connection", "close")) + body).close();
    return reply;
}

ScriptedReply& ScriptedReply::send(std::string bytes) {
    steps_.push_back({Action::Send, std::move(bytes), {}});
    return *this;
}

ScriptedReply& ScriptedReply::stall() {
    steps_.push_back({Action::Stall, {}, {}});
    return *this;
}

ScriptedReply& ScriptedReply::close() {
    steps_.push_back({Action::Close, {}, {}});
    return *this;
}

ScriptedReply& ScriptedReply::cutOff() {
    steps_.push_back({Action::CutOff, {}, {}});
    return *this;
}

ScriptedReply& ScriptedReply::stream(Producer producer) {
    steps_.push_back({Action::Stream, {}, std::move(producer)});
    return *this;
}

ScriptedReply& ScriptedReply::dropAfter(std::size_t count) {
    std::vector<Step> kept;
    for (Step& step : steps_) {
        // The script's own ending is dropped, as close() below adds the new one.
        if (step.action == Action::Close || step.action == Action::CutOff) break;
        if (step.action == Action::Send) {
            // With Sends of 6 and 10 bytes and a count of 8, the first stays whole and leaves 2,
            // the second is cut to 2 and leaves 0, and a third would end the loop here. Stalls
            // before that point are kept.
            if (count == 0) break;
            if (step.bytes.size() > count) step.bytes.resize(count);
            // Subtracts the size after the cut, so the unsigned count cannot go below zero.
            count -= step.bytes.size();
        }
        kept.push_back(std::move(step));
    }
    steps_ = std::move(kept);
    return close();
}

}  // namespace velora::testserver
