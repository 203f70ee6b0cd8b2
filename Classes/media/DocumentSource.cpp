/*
 * Splits viewer loading into two paths: readText fetches bytes, rules out known binary signatures
 * and decodes the rest, while loadRequest only builds a request and reads nothing. Both put remote
 * addresses through isWebAddress first and turn local paths into file URLs. Nothing is kept
 * between calls except the process-wide protocol registration.
 */
#include "Classes/media/DocumentSource.h"

#include <cstdint>
#include <span>

#include "platform/foundation/Format.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/Url.h"
#include "platform/net/URLContents.h"
#include "platform/net/URLProtocol.h"
#include "platform/ui/web/WebDocumentKind.h"
#include "transport/WvCachingURLProtocol.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The document's first kLargestText bytes at most; `isWhole` when that is all of it.
std::optional<std::string> readBytes(const std::string& docURL, bool isLocalFile, bool& isWhole) {
    if (!isLocalFile && !DocumentSource::isWebAddress(docURL)) return std::nullopt;
    const auto url = isLocalFile ? std::optional<Url>(Url::fileURLWithPath(docURL)) : Url::parse(docURL);
    if (!url) return std::nullopt;
    auto data = net::URLContents::leadingDataWithContentsOfURL(*url, DocumentSource::kLargestText, isWhole);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

}  // namespace

bool DocumentSource::isText(const std::string& name) {
    // Only the last dot counts: "a.txt.pdf" yields "pdf" and is refused, and a trailing dot yields
    // an empty extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    return extension == "txt" || extension == "TXT";
}

bool DocumentSource::isWebAddress(const std::string& docURL) {
    const auto url = Url::parse(PercentEscapes::escapeUrlText(docURL));
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

std::optional<std::string> DocumentSource::readText(const std::string& docURL, bool isLocalFile) {
    bool isWhole = true;
    const auto bytes = readBytes(docURL, isLocalFile, isWhole);
    if (!bytes) return std::nullopt;
    const std::span leading(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    // Tested before decoding, because binary bytes can happen to be valid in a multi-byte encoding
    // and would then show as garbage.
    if (webDocumentKindOfSignature(leading)) return std::nullopt;
    if (isWhole) return TextEncoding::decodeUnlabelledText(*bytes);
    // The cut falls at a byte count and may split a multi-byte character, so a strict decode of
    // the whole could reject good text.
    const auto text = TextEncoding::decodeUnlabelledLeadingText(*bytes);
    if (!text) return std::nullopt;
    // The shift turns bytes into whole megabytes: 2 << 20 is 2097152, shown as 2. A limit with a
    // fraction would be rounded down.
    return format(kCutTextNoticeFormat, std::to_string(kLargestText >> 20)) + *text;
}

std::optional<URLRequest> DocumentSource::loadRequest(const std::string& docURL, bool isLocalFile) {
    if (isLocalFile) return URLRequest(Url::fileURLWithPath(docURL));
    if (!isWebAddress(docURL)) return std::nullopt;
    const auto url = Url::parse(PercentEscapes::escapeUrlText(docURL));
    // Dereferenced unchecked because isWebAddress has just parsed the same escaped string; keep
    // the two escapings identical.
    return URLRequest(*url);
}

void DocumentSource::registerCachingProtocol() {
    net::URLProtocol::registerClass(net::URLProtocol::classOf<transport::WvCachingURLProtocol>());
}

void DocumentSource::unregisterCachingProtocol() {
    net::URLProtocol::unregisterClass(transport::WvCachingURLProtocol::kClassName);
}

}  // namespace velora::app
