/*
 * Walks the text once, copying printable ASCII in runs and decoding everything else with ICU to
 * decide between copying and escaping. Both public functions share escape() and differ only in
 * whether line feeds and tabs are kept.
 */
#include "platform/foundation/PrintableText.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace velora::platform {

namespace {

constexpr UChar32 kDelete = 0x7F;
constexpr UChar32 kLastC1Control = 0x9F;

void appendByteEscape(std::string& out, unsigned char byte) {
    // Room for the backslash, the "x", two digits and the terminating NUL.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

void appendControl(std::string& out, UChar32 c, bool keepLayout) {
    if (keepLayout && (c == '\n' || c == '\t')) {
        out += static_cast<char>(c);
    } else if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\t') {
        out += "\\t";
    } else if (c <= kDelete) {
        appendByteEscape(out, static_cast<unsigned char>(c));
    } else {
        // Sized for eight hex digits, the most an unsigned value of 32 bits can print.
        char escape[sizeof "\\uffffffff"];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        out += escape;
    }
}

bool isControl(UChar32 c) { return c < 0x20 || (c >= kDelete && c <= kLastC1Control); }

std::string escape(std::string_view text, bool keepLayout) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // ICU's macro works with 32-bit offsets, so at most INT32_MAX bytes are read and the output
    // ends there.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    std::string out;
    out.reserve(text.size());
    for (std::int32_t at = 0; at < length;) {
        // Printable ASCII, the bulk of most texts, goes across in runs.
        std::int32_t end = at;
        while (end < length && bytes[end] >= 0x20 && bytes[end] < kDelete) ++end;
        out.append(text.data() + at, static_cast<std::size_t>(end - at));
        if (end == length) break;
        at = end;
        std::int32_t next = at;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0) {
            // Only the first byte of a malformed sequence is escaped, and decoding resumes right
            // after it, even where U8_NEXT skipped more. E2 82 41 thus gives "\xe2\x82A", and no
            // readable character is swallowed.
            appendByteEscape(out, bytes[at]);
            next = at + 1;
        } else if (isControl(c)) {
            appendControl(out, c, keepLayout);
        } else {
            out.append(text.data() + at, static_cast<std::size_t>(next - at));
        }
        at = next;
    }
    return out;
}

}  // namespace

std::string PrintableText::escaped(std::string_view text) { return escape(text, false); }

std::string PrintableText::escapedKeepingLayout(std::string_view text) { return escape(text, true); }

}  // namespace velora::platform
