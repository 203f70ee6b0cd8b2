/*
 * Serialises a mail draft into message text, built front to back in one string. rfc5322Text first
 * checks every recipient, then writes the headers, then either a single Base64 body or a multipart
 * with the body as first part and one part per attachment. The private helpers each prepare one
 * kind of value, the subject, date, MIME type, file name or content, so that it fits the place
 * where it is inserted.
 */
#include "platform/ui/compose/MailMessage.h"

#include <openssl/evp.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr const char* kLineEnd = "\r\n";
// 76 characters encode 57 bytes, a whole number of Base64 groups.
constexpr std::size_t kBase64LineLength = 76;
// Bytes of text in one encoded word: its 52 Base64 characters keep the
// first line ("Subject: " and the word) within 78 characters.
constexpr std::size_t kEncodedWordBytes = 39;
// Keeps an unfolded subject line under the 998-character limit that RFC 5322 sets for a line.
constexpr std::size_t kLongestPlainSubject = 900;

// Bytes of 0x80 and above fail whether char is signed (negative) or unsigned (too large).
bool isAsciiPrintable(char c) { return c >= 0x20 && c < 0x7f; }

std::string base64(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator, and
    // returns the length without it.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// The length of the longest prefix of at most `limit` bytes that does not
// cut a UTF-8 sequence.
std::size_t wholeCharacters(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    // Steps back while the first byte left out is a continuation byte. With one ASCII letter
    // followed by three-byte characters and a limit of 39, byte 39 lies inside the character that
    // starts at 37, so the prefix is 37 bytes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // If only continuation bytes were found, it cuts at the limit; a length of 0 would keep
    // encodedSubject looping forever.
    return end > 0 ? end : limit;
}

std::string addressList(const std::vector<std::string>& addresses) {
    std::string list;
    for (const std::string& address : addresses) list += (list.empty() ? "" : ", ") + address;
    return list;
}

}  // namespace

bool MailMessage::isBareAddress(const std::string& address) {
    static constexpr std::string_view kLocalSpecials = "!#$%&'*+/=?^_`{|}~.-";
    const std::size_t at = address.find('@');
    // Exactly one "@", with at least one character on each side.
    if (at == 0 || at == std::string::npos || at + 1 == address.size() || address.find('@', at + 1) != std::string::npos) {
        return false;
    }
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (i == at || alphanumeric) continue;
        // The local part may hold the listed specials, the domain only dots and hyphens besides
        // letters and digits. Blanks, commas, line breaks and non-ASCII bytes are refused on both
        // sides.
        if (i < at ? kLocalSpecials.find(c) == std::string_view::npos : (c != '.' && c != '-')) return false;
    }
    return true;
}

std::string MailMessage::encodedSubject(const std::string& subject) {
    std::string flat = subject;
    // Comes before the plain check, so a subject whose only oddity is a tab or line break still
    // goes out as readable text.
    for (char& c : flat) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    // A literal "=?" forces encoding, since a mail reader could take it for the start of an
    // encoded word.
    bool plain = flat.size() <= kLongestPlainSubject && flat.find("=?") == std::string::npos;
    for (char c : flat) plain = plain && isAsciiPrintable(c);
    if (plain) return flat;
    std::string encoded;
    std::string_view rest = flat;
    while (!rest.empty()) {
        const std::size_t length = wholeCharacters(rest, kEncodedWordBytes);
        // Further words go on folded lines that begin with a space. Decoders drop the white space
        // between adjacent encoded words, so the pieces join without a gap.
        if (!encoded.empty()) encoded += std::string(kLineEnd) + " ";
        encoded += "=?UTF-8?B?" + base64(rest.substr(0, length)) + "?=";
        rest.remove_prefix(length);
    }
    return encoded;
}

// Uses UTC, which makes the fixed "+0000" correct, and its own name tables, so the locale has no
// influence. The epoch gives "Thu, 01 Jan 1970 00:00:00 +0000".
std::string MailMessage::dateText(std::chrono::system_clock::time_point date) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string MailMessage::base64Lines(const std::string& bytes) {
    const std::string encoded = base64(bytes);
    std::string lines;
    // 60 bytes encode to 80 characters, giving lines of 76 and 4. The last line is ended too, so a
    // boundary that follows starts on its own line; empty input gives no lines.
    for (std::size_t at = 0; at < encoded.size(); at += kBase64LineLength) {
        lines += encoded.substr(at, kBase64LineLength) + kLineEnd;
    }
    return lines;
}

std::string MailMessage::safeMimeType(const std::string& mimeType) {
    static constexpr std::string_view kSpecials = "()<>@,;:\\\"/[]?= ";
    const std::size_t slash = mimeType.find('/');
    bool valid = slash != std::string::npos && slash > 0 && slash + 1 < mimeType.size();
    for (std::size_t i = 0; valid && i < mimeType.size(); ++i) {
        const char c = mimeType[i];
        // Only the first slash is let through; a second is among the specials. Parameters are
        // refused as well: "text/plain; charset=x" fails at the semicolon.
        valid = i == slash || (isAsciiPrintable(c) && kSpecials.find(c) == std::string_view::npos);
    }
    return valid ? mimeType : "application/octet-stream";
}

std::string MailMessage::dispositionFileName(const std::string& fileName) {
    static constexpr std::string_view kAttributeSpecials = "!#$&+-.^_`|~";
    // An empty name, or one with a quote, backslash, control or non-ASCII byte, takes the encoded
    // form, so the quoted form needs no escaping.
    bool plain = !fileName.empty();
    for (char c : fileName) plain = plain && isAsciiPrintable(c) && c != '"' && c != '\\';
    if (plain) return "filename=\"" + fileName + "\"";
    std::string encoded = "filename*=UTF-8''";
    // Reads bytes as unsigned so that "%%%02X" prints exactly two digits; a negative char would
    // overflow the four-byte buffer's room. "é.txt" becomes filename*=UTF-8''%C3%A9.txt.
    for (unsigned char c : fileName) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alphanumeric || kAttributeSpecials.find(static_cast<char>(c)) != std::string_view::npos) {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

std::string MailMessage::newBoundary() {
    // "=_" never occurs in Base64 text, so no part can hold the boundary.
    std::random_device random;
    char text[40];
    std::snprintf(text, sizeof text, "=_velora_%08x%08x", random(), random());
    return text;
}

std::optional<std::string> MailMessage::rfc5322Text(std::chrono::system_clock::time_point date) const {
    // All three lists are checked before anything is written; empty lists pass and simply get no
    // header below.
    for (const auto* list : {&toRecipients, &ccRecipients, &bccRecipients}) {
        for (const std::string& address : *list) {
            if (!isBareAddress(address)) return std::nullopt;
        }
    }
    std::string text;
    auto header = [&](std::string_view name, const std::string& value) {
        text += std::string(name) + ": " + value + kLineEnd;
    };
    header("From", kSender);
    if (!toRecipients.empty()) header("To", addressList(toRecipients));
    if (!ccRecipients.empty()) header("Cc", addressList(ccRecipients));
    if (!bccRecipients.empty()) header("Bcc", addressList(bccRecipients));
    header("Subject", encodedSubject(subject));
    header("Date", dateText(date));
    header("X-Unsent", "1");
    header("MIME-Version", "1.0");

    // Kept as a string because these headers belong to the message itself without attachments, but
    // to the first part with them.
    const std::string bodyHeaders = std::string("Content-Type: ") + (bodyIsHTML ? "text/html" : "text/plain") +
                                    "; charset=UTF-8" + kLineEnd + "Content-Transfer-Encoding: base64" + kLineEnd;
    if (attachments.empty()) return text + bodyHeaders + kLineEnd + base64Lines(body);

    const std::string boundary = newBoundary();
    // The boundary is quoted because it contains "=", which a bare parameter value may not hold.
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    // This empty line ends the message headers; each part likewise needs one between its headers
    // and its content.
    text += kLineEnd;
    text += "--" + boundary + kLineEnd + bodyHeaders + kLineEnd + base64Lines(body);
    for (const MailAttachment& attachment : attachments) {
        text += "--" + boundary + kLineEnd;
        header("Content-Type", safeMimeType(attachment.mimeType));
        header("Content-Transfer-Encoding", "base64");
        header("Content-Disposition", "attachment; " + dispositionFileName(attachment.fileName));
        text += kLineEnd + base64Lines(std::string(attachment.data.begin(), attachment.data.end()));
    }
    // The trailing "--" marks the last boundary, after which no part follows.
    return text + "--" + boundary + "--" + kLineEnd;
}

}  // namespace velora::platform::ui
