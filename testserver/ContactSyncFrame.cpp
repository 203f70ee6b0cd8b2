/*
 * Takes a framed request body apart in two stages. parse() cuts off the frame marks, splits the
 * header lines into fields and keeps the payload as raw text; devicePeople() reads that payload as
 * device records only when asked, since other actions carry other payloads. Malformed input gives
 * none at either stage, not a partial result.
 */
#include "testserver/ContactSyncFrame.h"

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {
constexpr std::string_view kBegin = "BEGIN[[\n";
constexpr std::string_view kEnd = "]]END";
constexpr std::string_view kBlankLine = "\n\n";
constexpr std::string_view kBeginVCard = "BEGIN:VCARD\n";
constexpr std::string_view kEndVCardLine = "\nEND:VCARD";
}  // namespace

std::optional<ContactSyncFrame> ContactSyncFrame::parse(std::string_view body) {
    // The length test keeps the two marks from overlapping and the subtraction for the inner text
    // from going below zero.
    if (body.size() < kBegin.size() + kEnd.size() || body.substr(0, kBegin.size()) != kBegin ||
        body.substr(body.size() - kEnd.size()) != kEnd) {
        return std::nullopt;
    }
    std::string_view inner = body.substr(kBegin.size(), body.size() - kBegin.size() - kEnd.size());
    ContactSyncFrame frame;
    std::string_view header = inner;
    if (std::size_t blank = inner.find(kBlankLine); blank != std::string_view::npos) {
        // The first newline of the blank line stays with the header: "a=1\n\nX" gives header
        // "a=1\n" and payload "X".
        header = inner.substr(0, blank + 1);
        frame.payload_ = std::string(inner.substr(blank + kBlankLine.size()));
    }
    while (!header.empty()) {
        std::size_t end = header.find('\n');
        std::string_view line = header.substr(0, end);
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        // Only the first "=" splits, so a value may contain more; emplace keeps the first of two
        // lines with the same key.
        frame.fields_.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    }
    return frame;
}

std::optional<std::vector<DevicePerson>> ContactSyncFrame::devicePeople() const {
    std::vector<DevicePerson> people;
    std::string_view rest = payload_;
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        // At most 11 characters, enough for "-2147483648", so stoll below cannot overflow.
        if (colon == std::string_view::npos || colon == 0 || colon > 11) return std::nullopt;
        std::string_view id = rest.substr(0, colon);
        std::size_t digits = id.front() == '-' ? 1 : 0;
        if (digits == id.size() || id.find_first_not_of("0123456789", digits) != std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
        std::size_t end = rest.find(kEndVCardLine);
        if (rest.substr(0, kBeginVCard.size()) != kBeginVCard || end == std::string_view::npos) return std::nullopt;
        // The person's text keeps its final newline, and the next id must follow at once. An empty
        // payload skips the loop and gives an empty list, not none.
        end += kEndVCardLine.size();
        if (end < rest.size() && rest[end] == '\n') ++end;
        people.push_back({std::stoll(std::string(id)), std::string(rest.substr(0, end))});
        rest.remove_prefix(end);
    }
    return people;
}

std::string ContactSyncFrame::field(const std::string& key) const {
    auto found = fields_.find(key);
    return found == fields_.end() ? std::string() : found->second;
}

}  // namespace velora::testserver
