/*
 * Sorts a loaded document into a WebDocumentKind by a chain of lookups, each returning none to
 * pass the question on. The declared type goes through one table, the extension through another
 * and, last, the bytes through libmagic, whose answer goes back through the type table. An answer
 * of text is then checked against a few leading signatures. The tables do not change once built
 * and the libmagic handle is kept per thread, so callers need no lock.
 */
#include "platform/ui/web/WebDocumentKind.h"

#include <magic.h>

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

using Kind = WebDocumentKind;

// Types that say nothing about the document, so the extension decides.
bool isUnspecific(const std::string& type) {
    return type.empty() || type == "application/octet-stream" || type == "binary/octet-stream" ||
           type == "application/x-download" || type == "application/force-download" ||
           type == "application/unknown";
}

// Takes a type in lower case and without parameters. The table goes before the prefixes because
// "text/html" and "text/rtf" also start with "text/" and would otherwise come out as plain text.
// None means unknown, not unsupported.
std::optional<Kind> kindOfType(const std::string& type) {
    static const std::map<std::string, Kind> kKinds = {
        {"text/html", Kind::Html},
        {"application/xhtml+xml", Kind::Html},
        {"application/pdf", Kind::Pdf},
        {"application/x-pdf", Kind::Pdf},
        {"text/rtf", Kind::Office},
        {"application/rtf", Kind::Office},
        {"application/msword", Kind::Office},
        {"application/vnd.ms-excel", Kind::Office},
        {"application/vnd.ms-powerpoint", Kind::Office},
        {"application/vnd.ms-office", Kind::Office},
        {"application/x-ole-storage", Kind::Office},
        {"application/cdfv2", Kind::Office},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", Kind::Office},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", Kind::Office},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation", Kind::Office},
    };
    if (auto found = kKinds.find(type); found != kKinds.end()) return found->second;
    if (type.starts_with("image/")) return Kind::Image;
    if (type.starts_with("text/")) return Kind::Text;
    // Services answer errors in JSON; the view shows it as its text.
    if (type == "application/json" || type.ends_with("+json")) return Kind::Text;
    return std::nullopt;
}

// Wants the extension in lower case and without its dot. Unsupported is an answer here, not a
// miss: for "zip" the search ends and the bytes are not looked at.
std::optional<Kind> kindOfExtension(const std::string& extension) {
    static const std::map<std::string, Kind> kKinds = {
        {"html", Kind::Html}, {"htm", Kind::Html},          {"xhtml", Kind::Html},   {"txt", Kind::Text},
        {"pdf", Kind::Pdf},   {"doc", Kind::Office},        {"docx", Kind::Office},  {"xls", Kind::Office},
        {"xlsx", Kind::Office}, {"ppt", Kind::Office},      {"pptx", Kind::Office},  {"rtf", Kind::Office},
        {"png", Kind::Image}, {"jpg", Kind::Image},         {"jpeg", Kind::Image},   {"gif", Kind::Image},
        {"bmp", Kind::Image}, {"zip", Kind::Unsupported},   {"epub", Kind::Unsupported},
    };
    auto found = kKinds.find(extension);
    return found == kKinds.end() ? std::nullopt : std::optional<Kind>(found->second);
}

struct MagicCloser {
    void operator()(magic_set* cookie) const { magic_close(cookie); }
};

// libmagic's cookies are not shared between threads; each opens its own once.
magic_t magicCookie() {
    // A handle that could not be opened or loaded stays null for the rest of the thread, without
    // another try; webDocumentTypeOfBytes then gives the empty text.
    thread_local const std::unique_ptr<magic_set, MagicCloser> cookie = [] {
        magic_t opened = magic_open(MAGIC_MIME_TYPE | MAGIC_NO_CHECK_COMPRESS | MAGIC_NO_CHECK_ELF);
        if (opened && magic_load(opened, nullptr) != 0) {
            magic_close(opened);
            opened = nullptr;
        }
        return std::unique_ptr<magic_set, MagicCloser>(opened);
    }();
    return cookie.get();
}

Kind kindOfBytes(std::span<const std::uint8_t> bytes) {
    // An empty document is an empty page, not an unknown one.
    if (bytes.empty()) return Kind::Text;
    // A type the table lacks, or the empty text of a failed lookup, ends as Unsupported, since
    // nothing is left to ask after the bytes.
    return kindOfType(webDocumentTypeOfBytes(bytes)).value_or(Kind::Unsupported);
}

// What the type, else the extension, else the bytes say.
Kind declaredKindOf(std::string_view mimeType, std::string_view extension, std::span<const std::uint8_t> bytes) {
    std::string type = Text::lowercase(std::string(mimeType));
    // "Text/HTML ; charset=utf-8" ends as "text/html": cut at the semicolon, then freed of
    // trailing spaces. Without a semicolon the whole type stays.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    // A specific type missing from the table still falls through: "application/zip" with the
    // extension "docx" comes out as Office.
    if (!isUnspecific(type)) {
        if (auto kind = kindOfType(type)) return *kind;
    }
    if (auto kind = kindOfExtension(Text::lowercase(std::string(extension)))) return *kind;
    return kindOfBytes(bytes);
}

}  // namespace

std::string webDocumentTypeOfBytes(std::span<const std::uint8_t> bytes) {
    magic_t cookie = magicCookie();
    const char* type = cookie && !bytes.empty() ? magic_buffer(cookie, bytes.data(), bytes.size()) : nullptr;
    // The text belongs to the cookie and lasts only until its next use, so it is copied.
    return type ? Text::lowercase(type) : std::string();
}

std::optional<WebDocumentKind> webDocumentKindOfSignature(std::span<const std::uint8_t> bytes) {
    static const std::pair<std::string_view, Kind> kSignatures[] = {
        {"%PDF-", Kind::Pdf},          {"\x89PNG\r\n\x1a\n", Kind::Image}, {"\xff\xd8\xff", Kind::Image},
        {"GIF87a", Kind::Image},       {"GIF89a", Kind::Image},
    };
    // The signatures are built from C strings, so one holding a zero byte would be cut short
    // there.
    const std::string_view leading(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const auto& [signature, kind] : kSignatures) {
        if (leading.starts_with(signature)) return kind;
    }
    return std::nullopt;
}

WebDocumentKind webDocumentKindOf(std::string_view mimeType, std::string_view extension,
                                  std::span<const std::uint8_t> bytes) {
    const Kind kind = declaredKindOf(mimeType, extension, bytes);
    // Only text is open to correction: "text/plain" with bytes starting "%PDF-" becomes Pdf, while
    // a declared Html stands whatever the bytes say.
    if (kind != Kind::Text) return kind;
    return webDocumentKindOfSignature(bytes).value_or(kind);
}

}  // namespace velora::platform::ui
